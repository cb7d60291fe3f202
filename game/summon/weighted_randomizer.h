#pragma once
// WeightedRandomizer picks one value out of a small set, each value with its own probability.
// Draws of robots and pilots and every opened part box use it over grades or a yes/no choice.
//
// The weights must add up to exactly 1 as decimals (each float taken to seven significant
// digits); otherwise GetNext throws WeightSumError and draws nothing. Entries are ordered by
// weight, smallest first, so the smallest weight takes the lowest part of [0, 1].

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace WeightedRandomization {

// The error of weights that do not add up to 1.
class WeightSumError : public std::logic_error {
  public:
    WeightSumError() : std::logic_error("The weights of all items must add up to 1.0 ") {}
};

// A random source of numbers between 0 and 1.
class IRandomizationProvider {
  public:
    virtual ~IRandomizationProvider() = default;
    virtual double NextRandomValue() = 0;
};

// The engine's random generator: a float in [0, 1], both ends included.
class EngineRandomizationProvider : public IRandomizationProvider {
  public:
    double NextRandomValue() override;
    static std::shared_ptr<IRandomizationProvider> Default();
};

// A generator of its own, default-seeded: a double in [0, 1).
class SystemRandomizationProvider : public IRandomizationProvider {
  public:
    SystemRandomizationProvider();
    ~SystemRandomizationProvider() override;
    double NextRandomValue() override;
    static std::shared_ptr<IRandomizationProvider> Default();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The decimal sum of the weights, each taken to seven significant digits, is exactly 1.
bool weightsSumToOne(const std::vector<float>& weights);

// A percentage as a weight: the nearest float to percent / 100, so whole percentages such as
// 10 or 99 keep their exact decimal value (percent × 0.01 would fall just below it).
inline float percentWeight(float percent) {
    return percent / 100.0f;
}

template <class T>
struct WeightedChance {
    T Value{};
    float Weight = 0.0f;
    float AdjustedWeight = 0.0f;
};

template <class T>
class WeightedRandomizer {
  public:
    bool adjusted = false;
    std::vector<WeightedChance<T>> weights;
    std::shared_ptr<IRandomizationProvider> Provider;

    // A weight of 0 is ignored; otherwise the value's entry takes the weight (a new value is
    // appended).
    void AddOrUpdateWeight(const T& value, float weight) {
        if (weight == 0.0f) return;
        auto it = std::find_if(weights.begin(), weights.end(),
                               [&](const WeightedChance<T>& w) { return w.Value == value; });
        if (it != weights.end()) {
            it->Weight = weight;
        } else {
            weights.push_back({value, weight, 0.0f});
        }
        adjusted = false;
    }

    void RemoveWeight(const T& value) {
        auto it = std::find_if(weights.begin(), weights.end(),
                               [&](const WeightedChance<T>& w) { return w.Value == value; });
        if (it == weights.end()) return;
        weights.erase(it);
        adjusted = false;
    }

    void ClearWeights() {
        weights.clear();
        adjusted = false;
    }

    // True when a draw would succeed (the weights add up to 1); draws nothing.
    bool WeightsAddUpToOne() const {
        std::vector<float> w;
        for (const auto& c : weights) w.push_back(c.Weight);
        return weightsSumToOne(w);
    }

    // Writes the cumulative weights in weight order; throws WeightSumError when the weights do
    // not add up to 1 (the list keeps its order and stays not adjusted).
    void CalculateAdjustedWeights() {
        std::vector<WeightedChance<T>*> sorted;
        for (auto& w : weights) sorted.push_back(&w);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto* a, const auto* b) { return a->Weight < b->Weight; });
        std::vector<float> raw;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            raw.push_back(sorted[i]->Weight);
            sorted[i]->AdjustedWeight =
                i == 0 ? sorted[i]->Weight : sorted[i]->Weight + sorted[i - 1]->AdjustedWeight;
        }
        if (!weightsSumToOne(raw)) throw WeightSumError();
        std::stable_sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) {
            return a.AdjustedWeight < b.AdjustedWeight;
        });
        adjusted = true;
    }

    // One value; throws WeightSumError when the weights do not add up to 1. A draw above every
    // cumulative weight (a float sum just below 1 and a draw of 1) gives the top entry.
    T GetNext() {
        if (!Provider) Provider = EngineRandomizationProvider::Default();
        if (!adjusted) CalculateAdjustedWeights();
        const double d = Provider->NextRandomValue();
        for (const auto& w : weights)
            if (static_cast<double>(w.AdjustedWeight) >= d) return w.Value;
        return weights.back().Value;
    }
};

}  // namespace WeightedRandomization
