/*
 * Lays out, paints and hit-tests the drawer's rows, choosing by the row's kind and reading its
 * content through model roles. partRect() is the single source for the geometry of the clickable
 * parts: the paint methods draw at the rectangles it returns and partAt() tests the mouse against
 * the same ones, so a part moved there moves in both. An empty rectangle means that the row does
 * not have the part. Heights come from sizeHint() and depend on the kind alone, so the offsets
 * used while painting must fit inside them.
 */
#include "features/calendar/views/projects_drawer_delegate.h"

#include "features/calendar/views/person_avatar.h"
#include "features/calendar/views/projects_drawer_model.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace hl {

namespace {

using Kind = ProjectDrawerRow::Kind;
using Model = ProjectsDrawerModel;

constexpr int drawerSide = 12;
// Counted from the card's edge, not the view's: in a row starting at x 0, to-do text begins at 12
// + 28 = 40.
constexpr int todoIndent = 28;
constexpr int newProjectHeight = 56;
constexpr int projectHeight = 64;
constexpr int todoHeight = 52;
constexpr int addTodoHeight = 40;
constexpr int progressHeight = 28;
constexpr int doneTodoHeight = 32;
constexpr int buttonHeight = 26;
constexpr int collaboratorDiameter = 32;
constexpr int assigneeDiameter = 20;
constexpr int stripWidth = 4;
constexpr int stripHeight = 24;
constexpr int smallPixels = 12;

// The role carries the enum as an int; an index without data reads as 0.
Kind kindOf(const QModelIndex &index)
{
    return Kind(index.data(Model::KindRole).toInt());
}

// Works on a copy, and sets bold either way, so a bold base font does not carry over.
QFont sized(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The card a row belongs to, inset from the view's sides.
QRect cardOf(const QRect &rect)
{
    return rect.adjusted(drawerSide, 0, -drawerSide, 0);
}

// QRect::right() is the last pixel inside the rectangle, hence the + 1. In a row 300 wide the card
// ends at 287, so a button 44 wide covers 236 to 279 and leaves 8 pixels free. In a row 64 high it
// covers 19 to 44, with 19 pixels above and below.
QRect buttonAtRight(const QRect &rect, int width)
{
    const QRect card = cardOf(rect);
    return QRect(card.right() - 8 - width + 1, rect.center().y() - buttonHeight / 2 + 1, width, buttonHeight);
}

// Uses the font already set on the painter, so callers choose it first. It leaves its own pen and
// brush behind, so they must be set again before drawing anything else.
void drawButton(QPainter &painter, const QRect &button, const QString &label, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(button, 6, 6);
    painter.setPen(theme::onTile);
    painter.drawText(button, Qt::AlignCenter, label);
}

} // namespace

ProjectsDrawerDelegate::ProjectsDrawerDelegate(richtext::ImageStore *images, QObject *parent)
    : RowDelegate(parent), m_images(images)
{
}

QRect ProjectsDrawerDelegate::partRect(Part part, const QRect &rect, const QModelIndex &index)
{
    const Kind kind = kindOf(index);
    switch (part) {
    case DeleteButton:
        if (kind == Kind::Project && index.data(Model::DeletableRole).toBool())
            return buttonAtRight(rect, 44);
        return {};
    case ReopenButton:
        // The shift of 52 is the delete button's width of 44 plus a gap of 8. In a row 300 wide
        // this button covers 118 to 227 and the delete button starts at 236. The shift applies
        // whether or not the project can be deleted.
        if (kind == Kind::Project && index.data(Model::ProjectCompletedRole).toBool())
            return buttonAtRight(rect, 110).translated(-52, 0);
        return {};
    case CheckBox:
        if (kind == Kind::Todo)
            return QRect(cardOf(rect).left() + todoIndent - 22, rect.top() + 8, 18, 18);
        return {};
    case RemoveTodoButton:
        if (kind == Kind::Todo)
            return QRect(cardOf(rect).right() - 8 - 20 + 1, rect.top() + 6, 20, 20);
        return {};
    case CompleteButton:
        if (kind == Kind::AddTodo && index.data(Model::CanCompleteRole).toBool())
            return buttonAtRight(rect, 56);
        return {};
    }
    return {};
}

QSize ProjectsDrawerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Falls back to 300 when the option carries no usable width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 300;
    switch (kindOf(index)) {
    case Kind::NewProject:
        return {width, newProjectHeight};
    case Kind::Project:
        return {width, projectHeight};
    case Kind::Todo:
        return {width, todoHeight};
    case Kind::AddTodo:
        return {width, addTodoHeight};
    case Kind::Progress:
        return {width, progressHeight};
    case Kind::DoneTodo:
        return {width, doneTodoHeight};
    }
    // Reached when the role's int matches none of the kinds, as kindOf() casts without checking.
    return {width, todoHeight};
}

int ProjectsDrawerDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                   const QPoint &point) const
{
    // Parts a row does not have come back as empty rectangles, which contain no point, so no test
    // of the kind is needed here. A click that hits no part is reported as wholeRow.
    for (const Part part : {DeleteButton, ReopenButton, CheckBox, RemoveTodoButton, CompleteButton}) {
        if (partRect(part, option.rect, index).contains(point))
            return part;
    }
    return wholeRow;
}

void ProjectsDrawerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The cases below and their helpers change pen, brush and font freely. They leave the switch
    // with break rather than return, so that restore() is reached.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardOf(option.rect);
    const QFont small = sized(option.font, smallPixels);
    switch (kindOf(index)) {
    case Kind::NewProject: {
        const QRect box = card.adjusted(0, 8, 0, -8);
        painter->setPen(QPen(theme::grey, 1, Qt::DashLine));
        painter->setBrush(option.state & QStyle::State_MouseOver ? theme::cardHover : theme::pageBackground);
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
        // under antialiasing.
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->setPen(theme::text);
        painter->setFont(sized(option.font, 14, true));
        painter->drawText(box, Qt::AlignCenter, QStringLiteral("+  새 프로젝트 추가"));
        break;
    }
    case Kind::Project:
        paintProject(*painter, option, index);
        break;
    case Kind::Todo:
        paintTodo(*painter, option, index);
        break;
    case Kind::AddTodo: {
        painter->setFont(sized(option.font, 13));
        painter->setPen(theme::blue);
        painter->drawText(card.adjusted(todoIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("+ 새 할 일 추가"));
        // The button is drawn exactly when partRect() reports one, so a project that cannot be
        // completed shows only the text.
        const QRect complete = partRect(CompleteButton, option.rect, index);
        if (!complete.isEmpty()) {
            painter->setFont(small);
            drawButton(*painter, complete, QStringLiteral("완료"), theme::messageGreen);
        }
        break;
    }
    case Kind::Progress: {
        const int percent = index.data(Model::PercentRole).toInt();
        painter->setFont(small);
        painter->setPen(theme::secondaryText);
        const QRect label(card.left() + 8, option.rect.top(), 44, option.rect.height());
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(percent) + QLatin1Char('%'));
        // The bar takes what the label leaves. In a row 300 wide the label covers 20 to 63, so the
        // bar starts at 67 and is 287 - 8 - 63 - 4 = 212 wide.
        const QRect bar(label.right() + 4, option.rect.center().y() - 3, card.right() - 8 - label.right() - 4,
                        6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::lightGrey);
        painter->drawRoundedRect(bar, 3, 3);
        painter->setBrush(percent >= 100 ? theme::messageGreen : theme::blue);
        // Multiplying before dividing keeps the integer result useful: 50 percent of 212 gives
        // 106, while 50 / 100 alone would be 0. The fill stays within the bar for values from 0 to
        // 100.
        painter->drawRoundedRect(QRect(bar.left(), bar.top(), bar.width() * percent / 100, bar.height()), 3,
                                 3);
        break;
    }
    case Kind::DoneTodo: {
        painter->setFont(sized(option.font, 13));
        painter->setPen(theme::messageGreen);
        const QRect mark(card.left() + todoIndent - 22, option.rect.top(), 18, option.rect.height());
        painter->drawText(mark, Qt::AlignCenter, QStringLiteral("✓"));
        // The font is struck out after the tick is drawn, so the line runs through the text alone.
        // partRect() gives this kind no parts, so the tick cannot be clicked.
        QFont struck = painter->font();
        struck.setStrikeOut(true);
        painter->setFont(struck);
        painter->setPen(theme::grey);
        painter->drawText(card.adjusted(todoIndent, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        break;
    }
    }
    painter->restore();
}

// Works inwards from both sides: `left` moves past the tick or colour strip, `right` moves back
// past the buttons and collaborators, and the two text lines get what remains between them. Each
// item must therefore be placed before the title is measured.
void ProjectsDrawerDelegate::paintProject(QPainter &painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QRect card = cardOf(option.rect);
    const QRect box = card.adjusted(0, 4, 0, -4);
    painter.setPen(QPen(theme::lightGrey, 1));
    painter.setBrush(option.state & QStyle::State_MouseOver ? theme::cardHover : theme::pageBackground);
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const bool completed = index.data(Model::ProjectCompletedRole).toBool();
    int left = box.left() + 12;
    // Text starts 12 + 24 = 36 pixels into the box after a tick, or 12 + 4 + 10 = 26 after a
    // strip.
    if (completed) {
        painter.setPen(theme::messageGreen);
        painter.setFont(sized(option.font, 16, true));
        painter.drawText(QRect(left, box.top(), 18, box.height()), Qt::AlignCenter, QStringLiteral("✔"));
        left += 24;
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(index.data(Model::StripColourRole).value<QColor>());
        painter.drawRect(QRect(left, box.center().y() - stripHeight / 2 + 1, stripWidth, stripHeight));
        left += stripWidth + 10;
    }

    // What sits at the right: the buttons, then the collaborators before them.
    int right = box.right() - 8;
    painter.setFont(sized(option.font, smallPixels));
    const QRect remove = partRect(DeleteButton, option.rect, index);
    // The delete button is visible only under the mouse, but its room is set aside below in any
    // case, so the title does not shift when the mouse enters the row.
    if (!remove.isEmpty() && (option.state & QStyle::State_MouseOver)) {
        drawButton(painter, remove, QStringLiteral("삭제"), theme::messageRed);
    }
    if (!remove.isEmpty())
        right = remove.left() - 8;
    const QRect reopen = partRect(ReopenButton, option.rect, index);
    if (!reopen.isEmpty()) {
        drawButton(painter, reopen, QStringLiteral("진행중으로 이동"), theme::blue);
        right = reopen.left() - 8;
    }
    if (!completed) {
        const QStringList letters = index.data(Model::CollaboratorLettersRole).toStringList();
        const QStringList avatars = index.data(Model::CollaboratorAvatarsRole).toStringList();
        // Faces are placed from right to left, so the loop runs backwards to keep the list's order
        // on screen: for A, B, C it paints C at the far right, then B, then A. Each face moves
        // `right` back by 35 pixels, 31 to the circle's left edge and 4 more.
        for (int i = int(letters.size()) - 1; i >= 0; --i) {
            const QRect circle(right - collaboratorDiameter + 1,
                               box.center().y() - collaboratorDiameter / 2 + 1, collaboratorDiameter,
                               collaboratorDiameter);
            // value() yields an empty string when there are fewer avatars than letters, where at()
            // would be out of range.
            paintPersonFace(painter, circle, readyPicture(m_images, avatars.value(i)), letters.at(i),
                            theme::lightBlue, theme::onTile);
            right = circle.left() - 4;
        }
        // The caption goes to the left of the faces and is left out when there are none.
        if (!letters.isEmpty()) {
            painter.setPen(theme::secondaryText);
            const int width = painter.fontMetrics().horizontalAdvance(QStringLiteral("협업자"));
            painter.drawText(QRect(right - width + 1, box.top(), width, box.height()), Qt::AlignVCenter,
                             QStringLiteral("협업자"));
            right -= width + 8;
        }
    }

    const QRect title(left, box.top() + 10, right - left, 22);
    painter.setFont(sized(option.font, 15, true));
    painter.setPen(theme::text);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                      title.width()));
    painter.setFont(sized(option.font, smallPixels));
    painter.setPen(theme::secondaryText);
    painter.drawText(
        QRect(left, title.bottom() + 2, title.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
        (index.data(Model::ExpandedRole).toBool() ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) +
            index.data(Model::DetailRole).toString());
}

void ProjectsDrawerDelegate::paintTodo(QPainter &painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect card = cardOf(option.rect);
    const bool done = index.data(Model::DoneRole).toBool();
    // There is no real check box in the row; the style paints only its indicator. The widget's own
    // style is preferred, with the application's as a fallback when the option names no widget.
    QStyleOptionButton box;
    box.rect = partRect(CheckBox, option.rect, index);
    box.state = QStyle::State_Enabled | (done ? QStyle::State_On : QStyle::State_Off);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, option.widget);

    const QRect remove = partRect(RemoveTodoButton, option.rect, index);
    // Ends 8 pixels before the remove mark. In a row 300 wide the text starts at 40 and is 260 - 8
    // - 12 - 28 = 212 wide, so it ends at 251 and the mark begins at 260.
    const QRect content(card.left() + todoIndent, option.rect.top() + 6,
                        remove.left() - 8 - card.left() - todoIndent, 20);
    QFont text = sized(option.font, 13);
    text.setStrikeOut(done);
    painter.setFont(text);
    painter.setPen(done ? theme::grey : theme::text);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                      content.width()));
    painter.setPen(theme::secondaryText);
    painter.setFont(sized(option.font, 14));
    painter.drawText(remove, Qt::AlignCenter, QStringLiteral("×"));

    // Under the content: how far the appointment is, then who does it.
    painter.setFont(sized(option.font, smallPixels));
    // The second line is filled from left to right, and `left` advances only past what was drawn,
    // so without an appointment status the assignee starts directly under the content. With the
    // row's top at 0 this line covers 29 to 48 of the 52 pixels.
    int left = content.left();
    const int lineTop = content.bottom() + 4;
    const QString status = index.data(Model::AppointmentStatusRole).toString();
    if (!status.isEmpty()) {
        painter.setPen(theme::blue);
        const QString line = QStringLiteral("🕒 ") + status;
        // Measured with the small font set above, so the font must be chosen before this point.
        const int width = painter.fontMetrics().horizontalAdvance(line);
        painter.drawText(QRect(left, lineTop, width, assigneeDiameter), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        left += width + 12;
    }
    const QString assignee = index.data(Model::AssigneeRole).toString();
    if (!assignee.isEmpty()) {
        painter.setPen(theme::secondaryText);
        const QString lead = QStringLiteral("담당자 : ");
        const int leadWidth = painter.fontMetrics().horizontalAdvance(lead);
        painter.drawText(QRect(left, lineTop, leadWidth, assigneeDiameter), Qt::AlignLeft | Qt::AlignVCenter,
                         lead);
        left += leadWidth;
        paintPersonFace(painter, QRect(left, lineTop, assigneeDiameter, assigneeDiameter),
                        readyPicture(m_images, index.data(Model::AssigneeAvatarRole).toString()),
                        index.data(Model::AssigneeLetterRole).toString(), theme::lightBlue, theme::onTile);
        left += assigneeDiameter + 4;
        painter.setPen(theme::text);
        // The name gets the rest of the line up to 8 pixels inside the card and is shortened to
        // fit; the parts before it keep their full width.
        const QRect name(left, lineTop, card.right() - 8 - left, assigneeDiameter);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(assignee, Qt::ElideRight, name.width()));
    }
}

} // namespace hl

#include "moc_projects_drawer_delegate.cpp"
