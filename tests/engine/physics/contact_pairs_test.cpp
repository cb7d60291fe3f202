#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"

namespace {

using engine::Vec2;
using engine::Vec3;
namespace Layers = engine::Layers;

// Writes every contact its object receives into one shared log, frame by frame.
class Log : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    explicit Log(std::vector<std::string>* out) : out_(out) {}
    void onTriggerEnter2D(engine::Collider2D& other) override {
        out_->push_back(std::to_string(engine::Time::frameCount()) + " " + gameObject().name() +
                        "<" + other.gameObject().name());
    }

  private:
    std::vector<std::string>* out_;
};

// A small generator of its own, so both runs draw the same field whatever else draws.
struct Draw {
    std::uint64_t s;
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 16);
    }
    float in(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() % 10001) / 10000.0f;
    }
    bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }
};

// A crowded battle lane: units and shots of both shapes, some fast, some on layers that do not
// meet, moving, jumping, hiding and showing, under a scaled and rotated parent now and then.
std::vector<std::string> play(bool everyPair, std::uint64_t seed) {
    engine::testing::World world;
    engine::Physics2D::setContactsTryEveryPair(everyPair);
    std::vector<std::string> log;
    Draw d{seed};
    auto& lane = world.create("lane");
    lane.transform().setLocalScale({1.5f, 0.75f, 1.0f});
    struct Thing {
        engine::GameObject* obj;
        engine::Collider2D* col;
        Vec2 speed;
    };
    std::vector<Thing> things;
    for (int i = 0; i < 150; ++i) {
        auto& o = world.create("o" + std::to_string(i), d.chance(20) ? &lane : nullptr);
        o.transform().setLocalPosition({d.in(-400, 400), d.in(-60, 60), 0});
        if (d.chance(10)) o.transform().setLocalRotationZ(d.in(0, 90));
        const bool shot = d.chance(30);
        o.setLayer(shot ? Layers::Projectiles : (d.chance(50) ? Layers::Units : Layers::Default));
        engine::Collider2D* c = nullptr;
        if (d.chance(70))
            c = &o.addComponent<engine::CircleCollider2D>(shot ? d.in(4, 12) : d.in(15, 40));
        else
            c = &o.addComponent<engine::BoxCollider2D>(Vec2{d.in(8, 60), d.in(8, 60)});
        c->setTrigger(!d.chance(15));
        c->setFast(shot && d.chance(70));
        if (shot) c->setContactMask(Layers::bit(Layers::Units));
        o.addComponent<Log>(&log);
        things.push_back({&o, c, {shot ? d.in(-60, 60) : d.in(-4, 4), d.in(-2, 2)}});
    }
    for (int frame = 0; frame < 80; ++frame) {
        for (Thing& t : things) {
            Vec3 p = t.obj->transform().localPosition();
            p.x += t.speed.x;
            p.y += t.speed.y;
            if (p.x > 420 || p.x < -420) {  // back to the other side, by a jump
                p.x = p.x > 0 ? -400 : 400;
                if (d.chance(50)) t.col->resetPath();
            }
            t.obj->transform().setLocalPosition(p);
            if (d.chance(2)) t.obj->setActive(!t.obj->activeSelf());
            if (d.chance(1)) t.col->setEnabled(!t.col->enabled());
        }
        world.step();
    }
    engine::Physics2D::setContactsTryEveryPair(false);
    return log;
}

TEST(ContactPairs, TheSweepFindsWhatTryingEveryPairFinds) {
    for (std::uint64_t seed : {1u, 7u, 42u}) {
        const std::vector<std::string> swept = play(false, seed);
        const std::vector<std::string> every = play(true, seed);
        EXPECT_GT(swept.size(), 200u) << "seed " << seed;  // a field where much happens
        EXPECT_EQ(swept, every) << "seed " << seed;
    }
}

}  // namespace
