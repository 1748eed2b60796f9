/*
 * Builds a styled popup menu with two entries and keeps their actions, so that the code opening
 * the menu can connect to them. The menu itself acts on neither.
 */
#include "features/shell/views/account_menu.h"

#include "ui/glyph.h"
#include "ui/theme_style.h"

#include <QAction>

namespace hl {

AccountMenu::AccountMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("accountMenu"));
    // MainNavigation makes a new menu for each opening, so closing must free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(theme::styleSheet(QStringLiteral("QMenu { background: %1; color: %3; padding: 6px; }"
                                                   "QMenu::item { padding: 8px 24px 8px 12px; }"
                                                   "QMenu::item:selected { background: %2; }"),
                                    {theme::darkSurface, theme::darkSurfaceHover, theme::textOnDark}));
    m_settings = addAction(glyphIcon(Glyph::Settings, theme::textOnDark), QStringLiteral("계정 관리"));
    m_signOut = addAction(glyphIcon(Glyph::Exit, theme::textOnDark), QStringLiteral("로그아웃"));
}

} // namespace hl

#include "moc_account_menu.cpp"
