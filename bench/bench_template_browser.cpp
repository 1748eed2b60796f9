// The template browser's public tab and 1,000 public templates: the list arriving at an open tab until
// its cards are laid out and painted (goal 100 ms), and one keystroke of the search until the grid is
// painted again (goal 16 ms). The search itself asks the server, so a keystroke is timed from its
// answer: the tab shown again with the templates that match. Half of the cards are another user's, so
// they draw their owner's line, the costlier kind.
#include "base/state/async_value.h"
#include "base/state/provider.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/automation/models/automation_template_model.h"
#include "features/automation/views/template_tab_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTemplates = 1000;
const QString kViewer = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");
const QString kOther = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000002");

QList<hl::AutomationTemplateModel> manyTemplates()
{
    QList<hl::AutomationTemplateModel> templates;
    const QDateTime created = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kTemplates; ++i) {
        hl::AutomationTemplateModel model;
        model.id = QStringLiteral("template-%1").arg(i);
        model.name = QStringLiteral("Template %1 weekly report").arg(i);
        model.description =
            QStringLiteral("Collects the numbers of team %1 and mails a summary.").arg(i % 37);
        model.createdBy = i % 2 == 0 ? kViewer : kOther;
        model.isPublic = true;
        QJsonArray nodes;
        for (int node = 0; node < 1 + i % 5; ++node)
            nodes.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("node-%1").arg(node)}});
        model.templateData = QJsonObject{{QStringLiteral("nodes"), nodes}};
        model.likesCount = i % 11;
        model.usageCount = i % 7;
        model.createdAt = created.addSecs(-60 * i);
        model.updatedAt = model.createdAt;
        model.isLikedByCurrentUser = i % 3 == 0;
        templates.append(model);
    }
    return templates;
}

// What the dialog hands its tab for a list of templates.
QList<hl::TemplateCardRow> rowsOf(const QList<hl::AutomationTemplateModel> &templates)
{
    QList<hl::TemplateCardRow> rows;
    rows.reserve(templates.size());
    for (const hl::AutomationTemplateModel &model : templates)
        rows.append(hl::TemplateCardRow::of(model, kViewer));
    return rows;
}

// The templates whose name holds `text`, as the server answers a search.
QList<hl::AutomationTemplateModel> matching(const QList<hl::AutomationTemplateModel> &templates,
                                            const QString &text)
{
    QList<hl::AutomationTemplateModel> found;
    for (const hl::AutomationTemplateModel &model : templates)
        if (model.name.contains(text, Qt::CaseInsensitive))
            found.append(model);
    return found;
}

hl::TemplateTabContent contentOf(const QList<hl::AutomationTemplateModel> &templates)
{
    return {.rows = rowsOf(templates), .showLoadMore = true};
}

struct World
{
    World()
    {
        providers.overrideWith(hl::userProfileProvider(kOther), [](hl::Ref &) {
            hl::UserProfileModel profile = hl::UserProfileModel::empty();
            profile.id = kOther;
            profile.userName = QStringLiteral("other");
            profile.email = QStringLiteral("other@example.com");
            return hl::AsyncValue<hl::UserProfileModel>::data(profile);
        });
        window.resize(1100, 1000);
        window.show();
        QApplication::processEvents();
    }

    // A public tab as the dialog of a wide window shows it: three columns.
    std::unique_ptr<hl::TemplateTabView> openTab()
    {
        auto tab = std::make_unique<hl::TemplateTabView>(providers, QStringLiteral("publicTab"), &window);
        tab->setGeometry(20, 20, 1000, 860);
        tab->showContent({.spinner = true});
        tab->show();
        QApplication::processEvents();
        return tab;
    }

    hl::ProviderContainer providers;
    QWidget window;
};

void BM_ListArrives(benchmark::State &state)
{
    World world;
    const QList<hl::AutomationTemplateModel> templates = manyTemplates();
    for (auto _ : state) {
        auto tab = world.openTab();
        QElapsedTimer timer;
        timer.start();
        tab->showContent(contentOf(templates));
        QApplication::processEvents();
        tab->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (tab->cards()->rowCount() != kTemplates)
            state.SkipWithError("the cards were not all shown");
    }
}
BENCHMARK(BM_ListArrives)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State &state)
{
    World world;
    const QList<hl::AutomationTemplateModel> templates = manyTemplates();
    auto tab = world.openTab();
    tab->showContent(contentOf(templates));
    QApplication::processEvents();
    // Typing "template 12", then taking it back: from all cards to a few and back.
    const QString typed = QStringLiteral("template 12");
    QList<QList<hl::AutomationTemplateModel>> answers;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        answers.append(matching(templates, typed.left(length)));
    for (qsizetype length = typed.size() - 1; length >= 0; --length)
        answers.append(matching(templates, typed.left(length)));
    qsizetype step = 0;
    for (auto _ : state) {
        const QList<hl::AutomationTemplateModel> &answer = answers.at(step++ % answers.size());
        QElapsedTimer timer;
        timer.start();
        tab->showContent(contentOf(answer));
        QApplication::processEvents();
        tab->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (tab->cards()->rowCount() != answer.size())
            state.SkipWithError("the answer was not shown");
    }
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(44);

} // namespace
