/*
 * Turns a short marker typed at the start of a line into formatting when space is pressed.
 * handleSpace takes the first uniformly formatted run of the caret's block and looks for shortcuts
 * whose trigger equals it. The handler found then compares the text between line start and caret
 * for itself, so it can still decline. Handlers work through the controller: they delete the
 * marker first and format afterwards.
 */
#include "ui/richtext/space_shortcuts.h"

#include "ui/richtext/format_properties.h"
#include "ui/richtext/rich_text_controller.h"

#include <QTextBlock>

namespace hl::richtext {

namespace {

// Where the caret's line starts in the plain text `text`, for the caret at `start`.
int lineStart(const QString &text, int start)
{
    // For "ab\n#" with the caret at 4, the newline is found at 2 and the line starts at 3; with no
    // newline, -1 + 1 gives 0. A caret at 0 is handled apart because lastIndexOf takes a start of
    // -1 as the last character.
    return start == 0 ? 0 : int(text.lastIndexOf(u'\n', start - 1)) + 1;
}

// Removes the trigger typed between the line start and the caret, then sets the attribute.
std::function<bool(RichTextController &)> lineShortcut(QString trigger, QString key, QJsonValue value)
{
    return [trigger, key, value](RichTextController &controller) {
        const int start = controller.selectionStart();
        const QString text = controller.plainText();
        const int line = lineStart(text, start);
        // The trigger must be all that stands before the caret. With "#" followed by differently
        // formatted "abc" and the caret at the end, the run matches but "#abc" does not, so the
        // space is left to be typed.
        if (text.mid(line, start - line).trimmed() != trigger)
            return false;
        controller.replaceText(line, start - line, QString(), line);
        controller.formatSelection(key, value);
        return true;
    };
}

// "*": a lone star becomes a bullet; anything else makes the selection italic. Never types the space.
bool starShortcut(RichTextController &controller)
{
    const int start = controller.selectionStart();
    const QString text = controller.plainText();
    const int line = lineStart(text, start);
    // The caret must be directly behind the star, at offset 1 of the line; with the caret
    // elsewhere the star stays and italic is set.
    if (start - line == 1 && text.at(line) == u'*') {
        controller.replaceText(line, 1, QString(), line);
        controller.formatSelection(QStringLiteral("list"), QStringLiteral("bullet"));
    } else {
        controller.formatSelection(QStringLiteral("italic"), true);
    }
    return true;
}

} // namespace

QList<SpaceShortcut> noteSpaceShortcuts()
{
    const QString header = QStringLiteral("header");
    const QString list = QStringLiteral("list");
    return {
        {QStringLiteral("#"), lineShortcut(QStringLiteral("#"), header, 1)},
        {QStringLiteral("##"), lineShortcut(QStringLiteral("##"), header, 2)},
        {QStringLiteral("###"), lineShortcut(QStringLiteral("###"), header, 3)},
        {QStringLiteral("####"), lineShortcut(QStringLiteral("####"), header, 4)},
        {QStringLiteral("#####"), lineShortcut(QStringLiteral("#####"), header, 5)},
        {QStringLiteral("-"), lineShortcut(QStringLiteral("-"), list, QStringLiteral("bullet"))},
        {QStringLiteral(">"), lineShortcut(QStringLiteral(">"), QStringLiteral("blockquote"), true)},
        {QStringLiteral("[]"), lineShortcut(QStringLiteral("[]"), list, QStringLiteral("unchecked"))},
        {QStringLiteral("```"), lineShortcut(QStringLiteral("```"), QStringLiteral("code-block"), true)},
        {QStringLiteral("*"), starShortcut},
        {QStringLiteral("**"), lineShortcut(QStringLiteral("**"), QStringLiteral("bold"), true)},
        {QStringLiteral("1."), lineShortcut(QStringLiteral("1."), list, QStringLiteral("ordered"))},
    };
}

QString firstTextSegment(const RichTextController &controller)
{
    const QTextBlock block = controller.textCursor().block();
    QString segment;
    QJsonObject attributes;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.objectType() != QTextFormat::NoObject)
            break;
        const QJsonObject fragmentAttributes = format.property(InlineAttributesProperty).toJsonObject();
        // Neighbouring fragments with equal inline attributes are joined, since other format
        // differences can split them too. The first fragment has nothing to be compared with, so
        // it is taken whatever its attributes.
        if (!segment.isEmpty() && fragmentAttributes != attributes)
            break;
        attributes = fragmentAttributes;
        segment += it.fragment().text();
    }
    return segment;
}

bool handleSpace(RichTextController &controller, const QList<SpaceShortcut> &shortcuts)
{
    const QString segment = firstTextSegment(controller);
    if (segment.isEmpty())
        return false;
    for (const SpaceShortcut &shortcut : shortcuts) {
        // The whole run must be equal, so "##" never sets off "#". A handler that declines lets
        // the search go on.
        if (shortcut.trigger == segment && shortcut.handler(controller))
            return true;
    }
    return false;
}

} // namespace hl::richtext
