/*
 * Builds a widget for one found note and keeps its author line in step with a profile that may
 * arrive later. The constructor lays out the fixed parts from the note, then watches the profile
 * of the note's creator. Each notification runs renderAuthor, which reads the profile afresh and
 * picks one of three stacked pages: spinner, error or author row. A left click released inside the
 * widget calls the choice callback.
 */
#include "features/collab/views/shared_note_entry.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/collab/view_models/note_preview_text.h"
#include "features/collab/views/author_avatar.h"
#include "ui/activity_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

const QString SharedNoteEntry::authorErrorText = QStringLiteral("Error loading user data");

SharedNoteEntry::SharedNoteEntry(ProviderContainer &providers, const NoteModel &note,
                                 std::function<void()> onChoose, QWidget *parent)
    : QFrame(parent)
    , m_providers(providers)
    , m_creatorId(note.creatorId)
    , m_onChoose(std::move(onChoose))
    , m_preview(new QLabel(notePreviewText(note.content), this))
    , m_authorLine(new QStackedWidget(this))
    , m_spinner(new ActivitySpinner(m_authorLine))
    , m_error(new QLabel(authorErrorText, m_authorLine))
    , m_authorRow(new QWidget(m_authorLine))
    , m_avatar(new AuthorAvatar(providers, 28, m_authorRow))
    , m_name(new QLabel(m_authorRow))
    , m_email(new QLabel(m_authorRow))
{
    setCursor(Qt::PointingHandCursor);
    // Maximum makes the size hint the upper limit for the height, so a layout with room to spare
    // does not stretch the entry.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(6);
    auto *title = new QLabel(note.title, this);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: bold;"));
    column->addWidget(title);
    m_preview->setWordWrap(true);
    m_preview->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    // Limits the wrapped preview to two lines plus two pixels, 34 at a line spacing of 16; further
    // lines are cut off.
    m_preview->setMaximumHeight(m_preview->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(m_preview);

    m_error->setStyleSheet(QStringLiteral("color: #F44336;"));
    auto *row = new QHBoxLayout(m_authorRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->setAlignment(Qt::AlignVCenter);
    m_name->setStyleSheet(QStringLiteral("color: white;"));
    m_email->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11px;"));
    names->addWidget(m_name);
    names->addWidget(m_email);
    // The stretch of 1 hands spare width to the names, which pushes the date to the right edge.
    row->addLayout(names, 1);
    // Converted to local time before the day is taken, as the day can differ: 23:30 UTC on 1 May
    // is already 2 May at UTC+2.
    auto *date = new QLabel(note.createdAt.toLocalTime().date().toString(Qt::ISODate), m_authorRow);
    date->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    row->addWidget(date);
    m_authorLine->addWidget(m_spinner);
    m_authorLine->addWidget(m_error);
    m_authorLine->addWidget(m_authorRow);
    // A fixed height for all three pages keeps the entry from jumping when the profile arrives.
    m_authorLine->setFixedHeight(40);
    column->addWidget(m_authorLine);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #424242;"));
    column->addWidget(divider);

    // Comes after the pages are built, because renderAuthor switches between them. The direct call
    // that follows shows the present state without waiting for a change.
    m_author = m_providers.watch(userProfileProvider(m_creatorId), [this] { renderAuthor(); });
    renderAuthor();
}

QString SharedNoteEntry::previewText() const
{
    return m_preview->text();
}

void SharedNoteEntry::renderAuthor()
{
    // An error is tested first, so it wins even over a value that is also held. With neither error
    // nor value the spinner stays.
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_creatorId));
    if (profile.hasError()) {
        m_authorLine->setCurrentWidget(m_error);
        return;
    }
    if (!profile.hasValue()) {
        m_authorLine->setCurrentWidget(m_spinner);
        return;
    }
    m_avatar->setProfile(profile.value());
    m_name->setText(profile.value().userName);
    m_email->setText(profile.value().email);
    m_authorLine->setCurrentWidget(m_authorRow);
}

void SharedNoteEntry::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the position test lets the user cancel by dragging away. An empty std::function would
    // throw if called, hence the last condition.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onChoose)
        m_onChoose();
}

} // namespace hl
