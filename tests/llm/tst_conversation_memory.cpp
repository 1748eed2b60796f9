/*
 * Checks how ConversationBufferMemory turns maps of inputs and outputs into a chat history and
 * gives it back. saveContext picks one text from each map and appends a human and an AI message.
 * loadMemoryVariables then returns the history under the memory key, as a message list or as one
 * transcript string depending on returnMessages. The tests run without any server or waiting, and
 * each case starts with a fresh memory.
 */
#include "llm/llm_exception.h"
#include "llm/memory/conversation_buffer_memory.h"
#include "support/test_registry.h"

#include <QTest>

using hl::llm::ChatMessage;
using hl::llm::ConversationBufferMemory;

namespace {

// Converting a missing entry or a variant of another type also yields an empty list. An empty
// result therefore does not prove that the key exists, which is why the first test checks for the
// key separately.
QList<ChatMessage> historyOf(const ConversationBufferMemory &memory)
{
    return memory.loadMemoryVariables().value(QStringLiteral("history")).value<QList<ChatMessage>>();
}

QVariantMap input(const QString &text)
{
    return {{QStringLiteral("input"), text}};
}

QVariantMap output(const QString &text)
{
    return {{QStringLiteral("output"), text}};
}

} // namespace

class ConversationMemoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savesExchangesAsHumanThenAiMessages()
    {
        ConversationBufferMemory memory({.returnMessages = true});
        // A memory that holds nothing still offers its key, so a prompt that refers to the history
        // finds an empty value instead of a missing one.
        QVERIFY(memory.loadMemoryVariables().contains(QStringLiteral("history")));
        QVERIFY(historyOf(memory).isEmpty());

        memory.saveContext(input(QStringLiteral("첫 질문")), output(QStringLiteral("첫 답")));
        // An empty answer is stored as an AI message with no text, not skipped. Two saves
        // therefore give four messages, and questions and answers stay paired.
        memory.saveContext(input(QStringLiteral("Q2")), output(QString()));
        const QList<ChatMessage> expected{
            ChatMessage::human(QStringLiteral("첫 질문")), ChatMessage::ai(QStringLiteral("첫 답")),
            ChatMessage::human(QStringLiteral("Q2")), ChatMessage::ai(QString())};
        QCOMPARE(historyOf(memory), expected);
        QCOMPARE(memory.messages(), expected);

        memory.clear();
        QVERIFY(historyOf(memory).isEmpty());
    }

    void transcriptFormWithoutReturnMessages()
    {
        // With default options the history is a single string. Each message becomes one prefixed
        // line, with line breaks between them and none at the end.
        ConversationBufferMemory memory;
        memory.saveContext(input(QStringLiteral("hi")), output(QStringLiteral("hello")));
        memory.saveContext(input(QStringLiteral("bye")), output(QStringLiteral("see you")));
        QCOMPARE(memory.loadMemoryVariables().value(QStringLiteral("history")).toString(),
                 QStringLiteral("Human: hi\nAI: hello\nHuman: bye\nAI: see you"));
    }

    // Which entry of the maps holds the text: the named key, else the only entry besides memory.
    void picksTheTextEntry_data()
    {
        QTest::addColumn<QString>("inputKey");
        QTest::addColumn<QVariantMap>("inputs");
        QTest::addColumn<QVariantMap>("outputs");
        QTest::addColumn<QString>("savedHuman"); // empty: saving must fail
        const QVariantMap one = output(QStringLiteral("answer"));
        // An empty inputKey means that no key is named, so the sole entry is taken whatever it is
        // called.
        QTest::addRow("only entry, any name")
            << QString() << QVariantMap{{QStringLiteral("question"), QStringLiteral("q")}} << one
            << QStringLiteral("q");
        // Two entries, but the one under the memory key does not count, which leaves "input" as
        // the only candidate. Inputs that already carry the loaded history can thus be saved as
        // they are.
        QTest::addRow("memory key ignored") << QString()
                                            << QVariantMap{{QStringLiteral("history"), QStringLiteral("old")},
                                                           {QStringLiteral("input"), QStringLiteral("q")}}
                                            << one << QStringLiteral("q");
        // Neither entry is the memory key and none is named, so the choice is ambiguous and must
        // fail instead of picking the first.
        QTest::addRow("two entries, none named") << QString()
                                                 << QVariantMap{{QStringLiteral("a"), QStringLiteral("1")},
                                                                {QStringLiteral("b"), QStringLiteral("2")}}
                                                 << one << QString();
        QTest::addRow("two entries, one named") << QStringLiteral("b")
                                                << QVariantMap{{QStringLiteral("a"), QStringLiteral("1")},
                                                               {QStringLiteral("b"), QStringLiteral("2")}}
                                                << one << QStringLiteral("2");
        // A named key is binding: the only entry is not used as a substitute when its name
        // differs.
        QTest::addRow("named entry missing")
            << QStringLiteral("input") << QVariantMap{{QStringLiteral("q"), QStringLiteral("1")}} << one
            << QString();
        QTest::addRow("no input") << QString() << QVariantMap{} << one << QString();
        // The input is fine here and the outputs are ambiguous. Together with the check for an
        // empty memory below, this row shows that a human message is not left behind without its
        // answer.
        QTest::addRow("two outputs") << QString() << input(QStringLiteral("q"))
                                     << QVariantMap{{QStringLiteral("output"), QStringLiteral("a")},
                                                    {QStringLiteral("extra"), QStringLiteral("b")}}
                                     << QString();
    }

    void picksTheTextEntry()
    {
        QFETCH(QString, inputKey);
        QFETCH(QVariantMap, inputs);
        QFETCH(QVariantMap, outputs);
        QFETCH(QString, savedHuman);
        ConversationBufferMemory memory({.returnMessages = true, .inputKey = inputKey});
        // A failed save must throw and leave the memory unchanged, so half an exchange never
        // enters the history.
        if (savedHuman.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(hl::llm::LlmException, memory.saveContext(inputs, outputs));
            QVERIFY(memory.messages().isEmpty());
            return;
        }
        memory.saveContext(inputs, outputs);
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas. The AI text is fixed because each row that succeeds uses the same outputs map.
        QCOMPARE(memory.messages(), (QList<ChatMessage>{ChatMessage::human(savedHuman),
                                                        ChatMessage::ai(QStringLiteral("answer"))}));
    }

    void customMemoryKey()
    {
        // Designated initializers must follow the order in which the options struct declares its
        // members, so memoryKey has to come before returnMessages.
        ConversationBufferMemory memory(
            {.memoryKey = QStringLiteral("chat_history"), .returnMessages = true});
        memory.saveContext(input(QStringLiteral("q")), output(QStringLiteral("a")));
        // The announced keys and the keys of the loaded map must agree, and the default "history"
        // must not appear beside the custom one.
        QCOMPARE(memory.memoryKeys(), QStringList{QStringLiteral("chat_history")});
        QCOMPARE(memory.loadMemoryVariables().keys(), QStringList{QStringLiteral("chat_history")});
    }
};

HL_REGISTER_TEST(ConversationMemoryTest);
#include "tst_conversation_memory.moc"
