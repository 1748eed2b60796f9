/*
 * Shows who contributed to a shared note by turning the state of the note's merge requests into a
 * small widget. The constructor builds the fixed parts once, a caption with a count pill and an
 * empty slot below, then subscribes to the note's merge requests. Each change of them runs
 * render(), which replaces the slot's whole content with one of four outcomes: an error text, a
 * spinner, a "none yet" text or the avatars. The pill is shown for the last outcome alone, and
 * countText() and avatars() read their answers back from the widgets.
 */
#include "features/notes/views/pane/note_contributors_block.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/notes/view_models/note_pane_facts.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/views/pane/contributor_avatar.h"
#include "ui/activity_spinner.h"
#include "ui/remove_later.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

NoteContributorsBlock::NoteContributorsBlock(ProviderContainer &providers, QString noteId,
                                             std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QWidget(parent), m_providers(providers), m_noteId(std::move(noteId)), m_images(std::move(images))
{
    setObjectName(QStringLiteral("contributorsBlock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *caption = new QLabel(QStringLiteral("Contributor"), this);
    caption->setStyleSheet(
        theme::styleSheet(QStringLiteral("color:%1; font-size:11px;"), {theme::secondaryText}));
    header->addWidget(caption);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("contributorCount"));
    m_count->setStyleSheet(
        theme::styleSheet(QStringLiteral("background:%1; color:%2; border-radius:8px;"
                                         "padding:0 6px; font-size:11px; font-weight:bold;"),
                          {theme::chosenBackground, theme::countText}));
    header->addWidget(m_count);
    header->addStretch();
    column->addLayout(header);
    m_avatarRow = new QHBoxLayout;
    m_avatarRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_avatarRow);
    // The subscription covers later changes only as far as this code relies on it; the render()
    // below draws the state that exists now.
    m_requests = m_providers.watch(mergeRequestsProvider(m_noteId), [this] { render(); });
    render();
}

NoteContributorsBlock::~NoteContributorsBlock() = default;

QString NoteContributorsBlock::countText() const
{
    // isHidden() asks about the pill itself, so the answer is right even while the window around
    // it is not on screen yet.
    return m_count->isHidden() ? QString() : m_count->text();
}

QList<ContributorAvatar *> NoteContributorsBlock::avatars() const
{
    return m_avatars ? m_avatars->findChildren<ContributorAvatar *>() : QList<ContributorAvatar *>();
}

void NoteContributorsBlock::render()
{
    // m_avatars moves on to the new container straight away, so avatars() never lists widgets of
    // the row being removed.
    removeLater(m_avatars);
    m_avatars = new QWidget(this);
    auto *row = new QHBoxLayout(m_avatars);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_avatarRow->addWidget(m_avatars);
    m_avatars->show();
    // Hidden first, because the error, loading and empty branches return early and must not leave
    // an old number standing.
    m_count->hide();

    const AsyncValue<QList<MergeRequestModel>> requests = m_providers.read(mergeRequestsProvider(m_noteId));
    // Checked before hasValue(), so an error is shown even when the state also carries a value.
    if (requests.hasError()) {
        auto *error = new QLabel(QStringLiteral("Error: ") + errorText(requests.error()), m_avatars);
        error->setObjectName(QStringLiteral("contributorsError"));
        row->addWidget(error);
        return;
    }
    if (!requests.hasValue()) {
        row->addWidget(new ActivitySpinner(m_avatars));
        return;
    }
    const QStringList contributors = mergedContributorIds(requests.value());
    if (contributors.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No contributors yet"), m_avatars);
        none->setObjectName(QStringLiteral("noContributors"));
        none->setStyleSheet(
            theme::styleSheet(QStringLiteral("color:%1; font-size:12px;"), {theme::faintText}));
        row->addWidget(none);
        return;
    }
    m_count->setText(QString::number(contributors.size()));
    m_count->show();
    // The pill counts everyone while the row is capped: with 8 contributors and a cap of 5 it
    // reads 8 above five avatars. first() must not be asked for more than the list holds, hence
    // the minimum.
    for (const QString &userId :
         contributors.first(std::min<qsizetype>(contributors.size(), maxContributorAvatars)))
        row->addWidget(new ContributorAvatar(m_providers, userId, m_images, m_avatars));
    row->addStretch();
}

} // namespace hl

#include "moc_note_contributors_block.cpp"
