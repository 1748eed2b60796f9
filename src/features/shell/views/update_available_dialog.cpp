/*
 * Builds a small window from one update record: a heading, both versions, the notes and three
 * buttons. The constructor moves the record into m_update first, and the widgets and click
 * handlers read it from there. Both addresses leave through openWebLink, which turns down anything
 * but http and https. Later closes the dialog as rejected, Download opens its address and closes
 * it as accepted.
 */
#include "features/shell/views/update_available_dialog.h"

#include "features/shell/views/web_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

// The update parameter is moved from in the initialiser list, so the body must read m_update and
// not the parameter.
UpdateAvailableDialog::UpdateAvailableDialog(UpdateInfo update, const QString &currentVersion,
                                             QWidget *parent)
    : QDialog(parent), m_update(std::move(update))
{
    setObjectName(QStringLiteral("updateAvailableDialog"));
    setWindowTitle(QStringLiteral("Software Update"));
    setModal(false);
    resize(480, 360);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(12);

    auto *heading = new QLabel(QStringLiteral("A new version is available!"), this);
    heading->setObjectName(QStringLiteral("updateHeading"));
    QFont headingFont = heading->font();
    // Relative to the inherited font, so a base of 10 points gives a heading of 13.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto *versions = new QLabel(QStringLiteral("Version %1 is available. You have version %2.")
                                    .arg(m_update.displayVersion, currentVersion),
                                this);
    versions->setObjectName(QStringLiteral("updateVersions"));
    // The version text comes from the update record; plain text keeps QLabel from taking markup in
    // it for rich text.
    versions->setTextFormat(Qt::PlainText);
    versions->setWordWrap(true);
    layout->addWidget(versions);

    // Notes come from the feed: shown as text, so nothing in them is rendered, loaded or run.
    auto *notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("updateReleaseNotes"));
    notes->setReadOnly(true);
    // Without notes the title fills the box.
    notes->setPlainText(m_update.releaseNotes.isEmpty() ? m_update.title : m_update.releaseNotes);
    layout->addWidget(notes, 1);

    auto *buttons = new QHBoxLayout;
    auto *releaseNotes = new QPushButton(QStringLiteral("Release Notes"), this);
    releaseNotes->setObjectName(QStringLiteral("releaseNotesButton"));
    // isValid() checks only the form of the address; its scheme is checked by openWebLink on the
    // click.
    releaseNotes->setVisible(m_update.releaseNotesUrl.isValid());
    buttons->addWidget(releaseNotes);
    buttons->addStretch();
    auto *later = new QPushButton(QStringLiteral("Later"), this);
    later->setObjectName(QStringLiteral("laterButton"));
    auto *download = new QPushButton(QStringLiteral("Download"), this);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setEnabled(m_update.downloadUrl.isValid());
    for (QPushButton *button : {releaseNotes, later, download}) {
        button->setFlat(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        button->setAutoDefault(false);
    }
    buttons->addWidget(later);
    buttons->addWidget(download);
    layout->addLayout(buttons);

    connect(releaseNotes, &QPushButton::clicked, this, [this] { openWebLink(m_update.releaseNotesUrl); });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(download, &QPushButton::clicked, this, &UpdateAvailableDialog::download);
}

void UpdateAvailableDialog::download()
{
    openWebLink(m_update.downloadUrl);
    accept();
}

} // namespace hl

#include "moc_update_available_dialog.cpp"
