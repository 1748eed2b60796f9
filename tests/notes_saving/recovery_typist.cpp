// A notes editor that types and then waits to be killed: the recovery test's child process. It opens
// the note given on its command line in a session, types the given text at the end of the first line,
// says "copy written" once the recovery copy is on disk, and runs until it is killed.
//
//     notes_saving_recovery_typist <backend url> <anon key> <recovery folder> <user id> <note row json>
//     <text>

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/log/console_output.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "features/notes/models/note_model.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_editor_session.h"
#include "ui/richtext/rich_text_controller.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    const hl::ConsoleOutput consoleOutput;
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fputs("usage: recovery_typist <url> <anon key> <folder> <user id> <note json> <text>\n", stderr);
        return 2;
    }
    hl::backend::SupabaseClient client(QUrl(args.at(1)), args.at(2),
                                       std::make_unique<hl::MemorySecretStore>());
    hl::ProviderContainer providers;
    hl::useBackendClient(providers, client);
    const hl::NoteModel note = hl::NoteModel::fromJson(QJsonDocument::fromJson(args.at(5).toUtf8()).object());

    hl::richtext::RichTextController controller;
    hl::NoteEditorSession session(providers, args.at(4), hl::NoteRecoveryStore(args.at(3)));
    session.setRecoveryDelay(50);
    QObject::connect(&session, &hl::NoteEditorSession::recoveryCopyWritten, [] {
        std::fputs("copy written\n", stdout);
        std::fflush(stdout);
    });
    session.openNote(controller, note, hl::NoteOpening::Sidebar);
    const QString typed = args.at(6);
    const int lineEnd = int(controller.plainText().indexOf(u'\n'));
    for (qsizetype i = 0; i < typed.size(); ++i)
        controller.replaceText(lineEnd + int(i), 0, typed.mid(i, 1), lineEnd + int(i) + 1);
    return app.exec();
}
