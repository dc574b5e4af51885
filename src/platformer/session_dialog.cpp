/*
 * Sends a dialog request either to an installed presenter or to the built-in one, which builds a
 * DialogFrame from the description and adds it above the parent's other content. The choice is
 * made at each call, so a new presenter affects later dialogs and not those already open.
 */
#include "platformer/session_dialog.h"

#include "ui/dialog_frame.h"

namespace {

SessionDialogPresenter& presenter()
{
    // Built on first use, so it can be set during start-up whatever the order in which other
    // statics are made.
    static SessionDialogPresenter instance;
    return instance;
}

void showOnScreen(engine::Node* parent, const SessionDialog& spec)
{
    auto dialog = engine::makeRef<DialogFrame>();
    dialog->initWith();
    dialog->setTitle(spec.title)
        ->setText(spec.text, spec.textScale, static_cast<float>(spec.textSize))
        ->createLineRed();
    for (const SessionDialogButton& b : spec.buttons) {
        // Copied into the button's callback, since spec is only a reference and the press comes
        // later.
        std::function<void()> action = b.onPress;
        // The dialog goes first, so an action that closes the session finds no dialog left.
        dialog->createBt(
            b.label, b.place, b.colour,
            [action](DialogFrame* d) {
                // Holds the dialog until the callback ends. Without it, removal could destroy the
                // dialog, and with it the callback being run.
                engine::RefPtr<DialogFrame> keep = engine::RefPtr<DialogFrame>::share(d);
                d->removeFromParent();
                if (action) action();
            },
            0);
    }
    dialog->setCenter()->createTouch();
    parent->addChild(dialog, 100);
}

} // namespace

void setSessionDialogPresenter(SessionDialogPresenter p) { presenter() = std::move(p); }

void showSessionDialog(engine::Node* parent, const SessionDialog& dialog)
{
    // With no parent nothing is shown and no button action runs.
    if (!parent) return;
    if (presenter()) presenter()(parent, dialog);
    else showOnScreen(parent, dialog);
}
