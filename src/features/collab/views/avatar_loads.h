#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

namespace hl {

class ProviderContainer;

// Users' pictures for the rows of a list, loaded as AuthorAvatar loads one (through the user's view
// model): each address once, kept while the list lives.
class AvatarLoads : public QObject
{
    Q_OBJECT
public:
    explicit AvatarLoads(ProviderContainer &providers, QObject *parent = nullptr);

    // The picture at `url` of that user once loaded, else a null image; the first ask loads it.
    QImage picture(const QString &userId, const QString &url);

Q_SIGNALS:
    void loaded(const QString &userId);

private:
    ProviderContainer &m_providers;
    QHash<QString, QImage> m_pictures;
    QSet<QString> m_asked;
};

} // namespace hl
