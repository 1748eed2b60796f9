#pragma once

#include <QEvent>
#include <QObject>

#include <memory>
#include <vector>

class QTextEdit;

namespace hl::richtext {

class RichTextController;

// Holds what the user types into an editor while its note is still loading (only the first lines are
// in) and hands it to the editor, in order, once the whole note is: nothing typed is lost and nothing
// waits. Clicks that come after held typing are held with it, so the typing lands where the caret was
// when it was typed. Whoever is about to keep or end the note asks for what is held first
// (RichTextController::takeHeldInput(), and the editor as it goes); a different note replacing the
// loading one without asking drops what was held for it.
class LoadingInputHold : public QObject
{
    Q_OBJECT
public:
    LoadingInputHold(QTextEdit &editor, RichTextController &controller);
    ~LoadingInputHold() override;

    bool isHolding() const { return !m_held.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldEvent
    {
        QObject *target;
        std::unique_ptr<QEvent> event;
    };

    void release();
    void drop();

    QTextEdit &m_editor;
    RichTextController &m_controller;
    std::vector<HeldEvent> m_held;
    bool m_releasing = false;
};

} // namespace hl::richtext
