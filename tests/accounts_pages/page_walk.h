#pragma once

#include "features/accounts/views/page_stack.h"

#include <QList>
#include <QString>
#include <QWidget>

// What the tests of the sign-in and sign-up pages look at while they walk through them.

// Leaves time for the pause before the sign-up request, then the request itself.
constexpr int signUpTimeoutMs = 20000;

// The process container's router location.
QString location();

// The page on top of `base`'s stack, when it is a `Page`.
template<typename Page>
Page *topPage(QWidget *base)
{
    const QList<QWidget *> pages = hl::PageStack::pagesOn(base);
    return pages.isEmpty() ? nullptr : qobject_cast<Page *>(pages.last());
}
