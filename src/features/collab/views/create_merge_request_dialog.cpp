#include "features/collab/views/create_merge_request_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

CreateMergeRequestDialog::CreateMergeRequestDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("createMergeRequestDialog"));
    setWindowTitle(QStringLiteral("Merge 요청 생성"));
    setModal(true);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(12);

    auto *heading = new QLabel(QStringLiteral("Merge 요청 생성"), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("mergeTitleField"));
    m_title->setPlaceholderText(QStringLiteral("제목을 입력하세요"));
    layout->addWidget(m_title);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("mergeDescriptionField"));
    m_description->setPlaceholderText(QStringLiteral("설명을 입력하세요"));
    layout->addWidget(m_description);
    connect(m_description, &QPlainTextEdit::textChanged, this, &CreateMergeRequestDialog::fitDescription);
    fitDescription();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new QPushButton(QStringLiteral("저장"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    for (QPushButton *button : {cancel, save}) {
        button->setFlat(true);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CreateMergeRequestDialog::save);
    m_title->setFocus();
}

void CreateMergeRequestDialog::fitDescription()
{
    // One to three lines tall; longer texts scroll.
    const int lines = std::clamp(int(m_description->document()->blockCount()), 1, 3);
    const QFontMetrics metrics(m_description->font());
    m_description->setFixedHeight(lines * metrics.lineSpacing() +
                                  2 * int(m_description->document()->documentMargin()) +
                                  2 * m_description->frameWidth());
}

void CreateMergeRequestDialog::save()
{
    m_values = QMap<QString, QString>{{QStringLiteral("title"), m_title->text()},
                                      {QStringLiteral("description"), m_description->toPlainText()}};
    accept();
}

} // namespace hl
