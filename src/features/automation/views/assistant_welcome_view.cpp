/*
 * Builds a fixed page with an icon, a title, a short description and a box of sample questions.
 * The questions are plain text in one label and do not react to clicks. Everything is made in the
 * constructor and nothing updates it later.
 */
#include "features/automation/views/assistant_welcome_view.h"

#include "features/ai/views/chat_icon.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace hl {

AssistantWelcomeView::AssistantWelcomeView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantWelcome"));
    auto *icon = new QLabel(this);
    icon->setPixmap(chatIcon(ChatIcon::Chat, theme::blue).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Python Code Assistant"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;"),
                                           {theme::textOnDark}));
    auto *subtitle =
        new QLabel(QStringLiteral("I can help you write, execute, and debug Python code!"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::hintOnDark}));

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("examplesBox"));
    // Asks Qt to draw this plain widget through its style, so that the background and border below
    // appear.
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box because a rule without one would also apply to the labels inside
    // it, giving each its own border.
    box->setStyleSheet(theme::styleSheet(
        QStringLiteral("#examplesBox { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       " #examplesBox QLabel { color: %3; }"),
        {theme::rowChosenOnDark, theme::blue, theme::textOnDark}));
    auto *tryLabel = new QLabel(QStringLiteral("💡 Try asking me:"), box);
    // Sets the weight only; the text colour still comes from the box's QLabel rule.
    tryLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    QStringList lines;
    // Each question becomes a bulleted line in quotes, such as • "Explain what this code does".
    for (const char *example :
         {"Create a function to calculate fibonacci numbers", "Help me analyze a CSV file with pandas",
          "Fix the error in my last code", "Explain what this code does"})
        lines.append(u"• \"" + QString::fromUtf8(example) + u'"');
    auto *examples = new QLabel(lines.join(u'\n'), box);
    examples->setObjectName(QStringLiteral("examples"));
    // At the drawer's minimum width of 300, margins of 20 and 12 on each side leave about 236 for
    // this text, so it has to wrap.
    examples->setWordWrap(true);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->addWidget(tryLabel);
    boxColumn->addWidget(examples);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    // This stretch and the equal one at the end keep the content in the vertical middle.
    column->addStretch(1);
    column->addWidget(icon);
    column->addSpacing(12);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(subtitle);
    column->addSpacing(16);
    column->addWidget(box);
    column->addStretch(1);
}

} // namespace hl

#include "moc_assistant_welcome_view.cpp"
