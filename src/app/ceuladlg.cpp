#include "ceuladlg.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Kept as one text with "\n" line ends; agreementText() turns them into CR LF. Each
// paragraph is one line, so that the view wraps it to its own width.
const char agreement[]
        = "SHELFKEEP BOOK COLLECTION MANAGER - END-USER LICENSE AGREEMENT\n"
          "\n"
          "Please read this agreement carefully before you use the program. By pressing "
          "\"Accept\" you agree to be bound by its terms. If you do not agree, press "
          "\"Reject\": the program ends and nothing is written to your computer.\n"
          "\n"
          "1. Grant of license. You may install and use the program on computers that you own "
          "or control, for keeping catalogues of your own book collections.\n"
          "\n"
          "2. Your data. Your collections, pictures, backups and settings belong to you. The "
          "program stores them in files on your computer and in places that you choose. It "
          "sends nothing about your collections anywhere unless you start a command that does "
          "so, such as a backup to your own cloud-storage account or a look-up on a book web "
          "site.\n"
          "\n"
          "3. Restrictions. You may not sell, rent or lend the program, and you may not remove "
          "or change the notices of authorship that it shows.\n"
          "\n"
          "4. Online services. Book look-ups, updates and add-ons reach web sites that are run "
          "by others. Their content and availability are not under our control, and their own "
          "terms apply when you use them.\n"
          "\n"
          "5. No warranty. The program is provided \"as is\", without warranty of any kind, "
          "express or implied, including the warranties of merchantability and fitness for a "
          "particular purpose. Keep backups of the collections that matter to you.\n"
          "\n"
          "6. Limitation of liability. In no event shall the authors be liable for any damages "
          "arising out of the use of or the inability to use the program, even if they have "
          "been advised of the possibility of such damages.\n"
          "\n"
          "7. Termination. This license ends automatically if you fail to comply with its "
          "terms. You may end it at any time by removing the program from your computer.\n"
          "\n"
          "8. Entire agreement. This is the entire agreement between you and the authors about "
          "the program. If a part of it is found unenforceable, the rest remains in effect.\n";
} // namespace

CEulaDlg::CEulaDlg(QWidget *parent)
    : QDialog(parent)
{
    result = -1;
    setMinimumSize(400, 400);
    setMaximumSize(400, 400);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);

    acceptButton = new QPushButton(QStringLiteral("Accept"), this);
    acceptButton->resize(80, 20);
    connect(acceptButton, &QPushButton::clicked, this, &CEulaDlg::OnOk);
    rejectButton = new QPushButton(QStringLiteral("Reject"), this);
    rejectButton->resize(80, 20);
    connect(rejectButton, &QPushButton::clicked, this, &CEulaDlg::OnCancel);

    view = new QPlainTextEdit(this);
    view->setPlainText(agreementText());
    view->setReadOnly(true);

    const int w = 400;
    const int h = 400;
    view->setGeometry(10, 10, w - 20, h - 50);
    acceptButton->move(w / 2 - 90, h - 30);
    rejectButton->move(w / 2 + 10, h - 30);
}

QString CEulaDlg::agreementText()
{
    QString text = QString::fromLatin1(agreement);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void CEulaDlg::OnOk()
{
    result = 0;
    accept();
}

void CEulaDlg::OnCancel()
{
    reject();
}
