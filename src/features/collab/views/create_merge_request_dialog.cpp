#include "features/collab/views/create_merge_request_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace hl {

namespace {

constexpr int descriptionLines = 3;

// The height at which `field` shows `lines` lines without scrolling. A line is measured on Korean and
// Latin letters together, since a fallback font may draw the Korean ones taller.
int descriptionHeight(const QPlainTextEdit &field, int lines)
{
    QTextLayout sample(QStringLiteral("가Ag"), field.font());
    sample.beginLayout();
    const QTextLine line = sample.createLine();
    sample.endLayout();
    const QMargins margins = field.contentsMargins();
    // The field scrolls once its lines and the document's margins above and below leave less than
    // one pixel of its viewport free.
    return int(std::ceil(lines * line.height())) + 2 * int(field.document()->documentMargin()) + 1 +
           margins.top() + margins.bottom();
}

} // namespace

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
    // A box for a few sentences reads as one from the start, three lines tall; a longer text scrolls.
    m_description->setFixedHeight(descriptionHeight(*m_description, descriptionLines));
    layout->addWidget(m_description);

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

void CreateMergeRequestDialog::save()
{
    m_values = QMap<QString, QString>{{QStringLiteral("title"), m_title->text()},
                                      {QStringLiteral("description"), m_description->toPlainText()}};
    accept();
}

} // namespace hl

#include "moc_create_merge_request_dialog.cpp"
