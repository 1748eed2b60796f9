/*
 * Builds a small modal-style form whose text field writes straight into a string owned by the
 * caller. The field starts with that string's content, and each edit is copied back at once, so
 * the buttons only set the dialog's result and carry no text. The string is held by reference and
 * must outlive the dialog.
 */
#include "features/spaces/views/youtube_url_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

YouTubeUrlDialog::YouTubeUrlDialog(QString &text, QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(text, this))
{
    setObjectName(QStringLiteral("youtubeUrlDialog"));
    setWindowTitle(QStringLiteral("YouTube URL 추가"));
    m_field->setObjectName(QStringLiteral("youtubeUrlField"));
    m_field->setFixedWidth(400);
    m_field->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("youtubeUrlCancel"));
    // Push buttons in a dialog are auto-default, so a focused cancel button would otherwise take
    // the Enter key from the add button.
    cancel->setAutoDefault(false);
    auto *add = new QPushButton(QStringLiteral("추가"), this);
    add->setObjectName(QStringLiteral("youtubeUrlAdd"));
    add->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_field);
    column->addLayout(buttons);
    // This runs on every change, not on accept, so rejecting the dialog does not restore the
    // earlier text.
    connect(m_field, &QLineEdit::textChanged, this, [&text](const QString &typed) { text = typed; });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace hl

#include "moc_youtube_url_dialog.cpp"
