/*
 * Builds the whole dialog in its constructor: name, version, a scrolling list of licences and a
 * Close button, from top to bottom. The text is fixed except for the Qt version, which is filled
 * in when the dialog is created.
 */
#include "features/settings/views/license_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace hl {

LicenseDialog::LicenseDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("licenseDialog"));
    setWindowTitle(QStringLiteral("라이선스"));
    resize(520, 480);

    auto *name = new QLabel(QStringLiteral("Orvendal"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *version = new QLabel(QStringLiteral("1.0"));

    auto *licences = new QTextBrowser;
    licences->setObjectName(QStringLiteral("licenseText"));
    // Without this, a click on the link would make QTextBrowser try to load the address as its own
    // document instead of handing it to the desktop's browser.
    licences->setOpenExternalLinks(true);
    // %1 takes qVersion(), the version of the Qt library in use at run time, which can differ from
    // the one compiled against.
    licences->setHtml(QStringLiteral("<p>이 프로그램은 다음 오픈 소스 소프트웨어를 사용합니다.</p>"
                                     "<p><b>Qt %1</b><br>GNU Lesser General Public License v3 (LGPL-3.0)<br>"
                                     "<a href=\"https://www.qt.io/licensing/open-source-lgpl-obligations\">"
                                     "https://www.qt.io/licensing/open-source-lgpl-obligations</a></p>"
                                     "<p><b>QCoro</b><br>MIT License</p>"
                                     "<p><b>QtKeychain</b><br>Modified BSD License (BSD-3-Clause)</p>"
                                     "<p><b>QScintilla</b><br>GNU General Public License v3 (GPL-3.0)</p>"
                                     "<p><b>PostgreSQL</b> (로컬 백엔드)<br>PostgreSQL License</p>")
                          .arg(QString::fromLatin1(qVersion())));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The standard Close button has the reject role, so it emits rejected, and accepted needs no
    // connection.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(name);
    column->addWidget(version);
    column->addWidget(licences, 1);
    column->addWidget(buttons);
}

} // namespace hl

#include "moc_license_dialog.cpp"
