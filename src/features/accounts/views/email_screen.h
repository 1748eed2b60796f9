/*
 * Declares the page that keeps the typed address and turns its check into a message and a button
 * look before the user may go on.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace hl {

class FormButton;
class ProviderContainer;
class ValidatedField;

// Sign-up step 2: the e-mail address, checked while the user types.
class EmailScreen : public QWidget
{
    Q_OBJECT
public:
    EmailScreen(ProviderContainer &providers, const QString &userName, QWidget *parent = nullptr);

    ValidatedField *emailField() const { return m_field; }
    FormButton *nextButton() const { return m_next; }

private:
    ProviderContainer &m_providers;
    std::optional<QString> isEmailValid() const;
    void onTextChanged(const QString &text);
    void onNextTap();
    void render();

    // Copy of the field's text, refreshed on textChanged; the check and the stored answer read it.
    QString m_email;
    ValidatedField *m_field;
    FormButton *m_next;
};

} // namespace hl
