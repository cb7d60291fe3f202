#pragma once
// The collection book: every robot and pilot of the rules tables with its picture, name and
// table grade, locked when the player owns no record of that key. A display only.
//
// Template "Prefabs/dogamPopup", opened as "dogamPopup" by the settings screen under the hub's
// UI root.

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {
class UIGrid;
}  // namespace engine

class DogamPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/dogamPopup";
    static constexpr const char* kName = "dogamPopup";

    // ---- fields, in declaration order -----------------------------------------------------
    // The book's atlas of robot and pilot pictures.
    std::string Images = "Icons";
    engine::Ref<engine::UIGrid> robotSelectgrid;
    engine::Ref<engine::UIGrid> pilotSelectgrid;

    // Builds both lists from the tables and the current records.
    void build();

    void start() override;
};
