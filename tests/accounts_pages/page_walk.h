#pragma once

#include "features/accounts/views/page_stack.h"

#include <QList>
#include <QString>
#include <QWidget>

// What the tests of the sign-in and sign-up pages look at while they walk through them.

// Leaves time for the pause before the sign-up request, then the request itself.
constexpr int signUpTimeoutMs = 20000;

// Sends the sign-up request without the wizard's pause before it, in the process's container (made
// for a session or run already): for tests that need the request, not the pause.
void skipSignUpPause();

// The process container's router location.
QString location();

// The page on top of `base`'s stack, when it is a `Page`.
template<typename Page>
Page *topPage(QWidget *base)
{
    const QList<QWidget *> pages = hl::PageStack::pagesOn(base);
    return pages.isEmpty() ? nullptr : qobject_cast<Page *>(pages.last());
}
