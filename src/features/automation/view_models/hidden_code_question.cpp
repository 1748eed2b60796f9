#include "features/automation/view_models/hidden_code_question.h"

namespace hl {

HiddenCodeQuestion HiddenCodeQuestion::about(const QString &scriptName, const QString &author, Step step)
{
    const QString what = step == Step::Adding ? QStringLiteral("Adding it to your scenario")
                                              : QStringLiteral("Running this scenario");
    const QString advice = step == Step::Adding ? QStringLiteral("Add it") : QStringLiteral("Run it");
    return HiddenCodeQuestion{
        .title = QStringLiteral("Run code you cannot see?"),
        .text =
            QStringLiteral("\"%1\" by %2 keeps its code hidden. %3 lets its code run on this computer, "
                           "with your permissions, although you cannot read it.\n%4 only if you trust %2.")
                .arg(scriptName, author, what, advice)};
}

} // namespace hl
