#pragma once
// The templates of the manager's alert, yes/no dialog and toast, and their panel depths.
//
//   "Prefabs/AlertDialog": label "Child/text", buttons "Child/yesButton" and
//                          "Child/closeButton", a UIPopup removed 0.4 s after it closes.
//   "Prefabs/Dialog":      labels "Child/top_txt" and "Child/text", buttons
//                          "Child/yesButton", "Child/noButton", "Child/closeButton", a UIPopup
//                          removed 0.4 s after it closes.
//   "Prefabs/toast":       label "Child/text" and a panel whose opacity fades.

#include <string_view>

struct DialogTemplates {
    static constexpr std::string_view Alert = "Prefabs/AlertDialog";
    static constexpr std::string_view Dialog = "Prefabs/Dialog";
    static constexpr std::string_view Toast = "Prefabs/toast";

    // Alerts and dialogs sit above the screens' popups; the toast above everything.
    static constexpr int DialogDepth = 90;
    static constexpr int AlertDepth = 100;
    static constexpr int ToastDepth = 200;
};

// Registers the manager's templates: the three above and "Prefabs/ChatFilter". Called from
// registerCore().
void registerManagerTemplates();
