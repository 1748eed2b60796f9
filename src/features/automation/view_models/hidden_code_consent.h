#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace hl {

struct ScriptNode;

// The code hidden from the user that they agreed to run by accepting a question: the nodes as the
// question showed them. A node that is not among them with the same id, name, owner and cells was not
// agreed to, so a template that changed after the question is asked about again.
class HiddenCodeConsent
{
public:
    // Agrees to nothing.
    HiddenCodeConsent() = default;
    explicit HiddenCodeConsent(const QList<std::shared_ptr<ScriptNode>> &nodes);

    bool covers(const ScriptNode &node) const;
    bool agreesToNothing() const { return m_asked.isEmpty(); }

private:
    struct Asked
    {
        QString id;
        QString name;
        std::optional<QString> owner;
        QStringList cells;

        friend bool operator==(const Asked &, const Asked &) = default;
    };

    static Asked askedAbout(const ScriptNode &node);

    QList<Asked> m_asked;
};

} // namespace hl
