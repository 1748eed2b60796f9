#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class ProviderContainer;

// A user as the merge screens show one: an optional caption, then a round picture beside the user
// name and e-mail, following the profile as it loads. While it loads a spinner stands in its place.
class ProfileBlock : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString caption;
        // What a failed profile shows: this text (the error appended when it ends in ": "), or the
        // spinner when none.
        std::optional<QString> errorText;
        int avatarDiameter = 32;
    };

    ProfileBlock(ProviderContainer &providers, const QString &userId, Options options,
                 std::shared_ptr<richtext::ImageStore> images, QWidget *parent = nullptr);
    ~ProfileBlock() override;

private:
    void render();

    ProviderContainer &m_providers;
    QString m_userId;
    Options m_options;
    std::shared_ptr<richtext::ImageStore> m_images;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_layout;
    Subscription m_profile;
};

} // namespace hl
