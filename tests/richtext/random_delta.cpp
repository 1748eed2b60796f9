/*
 * Builds random note documents out of draws from one seeded Mersenne Twister. document() picks a
 * kind for each operation and calls the other methods for its text, attributes or embed, so they
 * all advance the same generator. The output therefore depends on the order of calls as well as on
 * the seed: a draw added or removed anywhere changes what follows it. The standard leaves the
 * algorithm of uniform_int_distribution open, so a seed is sure to repeat its document only with
 * the same standard library.
 */
#include "random_delta.h"

namespace hl::test {

namespace {

// "\n" stands here twice on purpose of weight: two of the twenty entries are a bare line break, so
// one draw in ten gives one, and "\r\n" adds a further chance.
const QStringList pieces{
    QStringLiteral("a"),      QStringLiteral("Plan "),  QStringLiteral("회의록"),
    QStringLiteral("漢字"),   QStringLiteral("😀"),      QStringLiteral("👩‍💻"),
    QStringLiteral(" "),      QStringLiteral("\n"),     QStringLiteral("\n"),
    QStringLiteral("\t"),     QStringLiteral("#"),      QStringLiteral("*"),
    QStringLiteral("\r"),     QStringLiteral("\u2029"), QStringLiteral("\uFFFC"),
    QStringLiteral("\u00A0"), QStringLiteral("\u2028"), QStringLiteral("x"),
    QStringLiteral("\r\n"),   QStringLiteral("𝒜"),
};

// Both colour attributes index this list with number(0, 2). A shorter list would be read past its
// end, and a fourth entry would not be drawn until those ranges grow.
const QStringList palette{QStringLiteral("#f44336"), QStringLiteral("#000000"), QStringLiteral("#2196f3")};

} // namespace

QString RandomDelta::text(int maxLength)
{
    QString text;
    // The limit counts pieces, not characters. With 6, the longest result is 30 UTF-16 units, for
    // example six times the five-unit emoji sequence, and a draw of 0 gives an empty text.
    const int count = number(0, maxLength);
    for (int i = 0; i < count; ++i)
        text += pieces.at(number(0, int(pieces.size()) - 1));
    return text;
}

// Covers a fraction, a string, a nested object, null and false, to stand under keys that start
// with "x-". Null and false matter because they are easily mistaken for a key that is absent.
QJsonValue RandomDelta::oddValue()
{
    switch (number(0, 4)) {
    case 0:
        return 12.5;
    case 1:
        return QStringLiteral("값");
    case 2:
        return QJsonObject{{QStringLiteral("nested"), QJsonArray{1, QStringLiteral("two")}}};
    case 3:
        return QJsonValue::Null;
    default:
        return false;
    }
}

QJsonObject RandomDelta::inlineAttributes()
{
    QJsonObject attributes;
    // One call in three stops here with no attributes. The others can still end up empty, since
    // each draw below may miss, so callers that want no empty object have to check.
    if (number(0, 2) == 0)
        return attributes;
    // Each flag has its own draw with a chance of one in four, so combinations such as bold with
    // code come up.
    for (const char *flag : {"bold", "italic", "underline", "strike", "code"}) {
        if (number(0, 3) == 0)
            attributes.insert(QLatin1String(flag), true);
    }
    if (number(0, 4) == 0)
        attributes.insert(QStringLiteral("color"), palette.at(number(0, 2)));
    if (number(0, 5) == 0)
        attributes.insert(QStringLiteral("background"), palette.at(number(0, 2)));
    if (number(0, 6) == 0)
        attributes.insert(QStringLiteral("link"), QStringLiteral("https://example.com/a"));
    if (number(0, 6) == 0)
        attributes.insert(QStringLiteral("x-unknown"), oddValue());
    return attributes;
}

QJsonObject RandomDelta::lineAttributes()
{
    QJsonObject attributes;
    // Four of the nine outcomes set a block style, at most one per line; the other five leave the
    // line plain.
    switch (number(0, 8)) {
    case 0:
        attributes.insert(QStringLiteral("header"), number(1, 5));
        break;
    case 1:
        attributes.insert(QStringLiteral("list"),
                          QStringList{QStringLiteral("bullet"), QStringLiteral("ordered"),
                                      QStringLiteral("checked"), QStringLiteral("unchecked")}
                              .at(number(0, 3)));
        break;
    case 2:
        attributes.insert(QStringLiteral("blockquote"), true);
        break;
    case 3:
        attributes.insert(QStringLiteral("code-block"), true);
        break;
    default:
        break;
    }
    // Alignment and indent are drawn apart from the block style, so a heading or a code line can
    // carry them too.
    if (number(0, 3) == 0)
        attributes.insert(QStringLiteral("align"),
                          QStringList{QStringLiteral("left"), QStringLiteral("center"),
                                      QStringLiteral("right"), QStringLiteral("justify")}
                              .at(number(0, 3)));
    if (number(0, 4) == 0)
        attributes.insert(QStringLiteral("indent"), number(1, 3));
    if (number(0, 8) == 0)
        attributes.insert(QStringLiteral("x-line"), oddValue());
    return attributes;
}

QJsonObject RandomDelta::embed()
{
    switch (number(0, 5)) {
    case 0:
        return {{QStringLiteral("noteLink"), QStringLiteral("회의 노트")}};
    case 1:
        return {{QStringLiteral("canvasLink"), QStringLiteral("Sketch")}};
    case 2:
        return {{QStringLiteral("pdfLink"), QStringLiteral("paper.pdf")}};
    case 3:
        return {{QStringLiteral("image"), number(0, 1) ? QStringLiteral("https://img.test/a.png")
                                                       : QStringLiteral("/tmp/dropped.png")}};
    case 4:
        return {{QStringLiteral("video"), QStringLiteral("https://v.test/1")}};
    default:
        // The one embed here whose value is an object instead of a string.
        return {{QStringLiteral("formula"), QJsonObject{{QStringLiteral("tex"), QStringLiteral("x^2")}}}};
    }
}

QJsonArray RandomDelta::document()
{
    QJsonArray operations;
    // A count of 0 gives an empty array, a document without even a final line break.
    const int count = number(0, 24);
    for (int i = 0; i < count; ++i) {
        QJsonObject operation;
        // Out of ten outcomes, four give text, two a line break, two an embed, one an empty insert
        // and one an element from the odd list below.
        switch (number(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            // The text may hold line breaks of its own, which then carry inline attributes.
            operation.insert(QStringLiteral("insert"), text(6));
            if (const QJsonObject attributes = inlineAttributes(); !attributes.isEmpty())
                operation.insert(QStringLiteral("attributes"), attributes);
            break;
        case 4:
        case 5:
            operation.insert(QStringLiteral("insert"), QStringLiteral("\n"));
            if (const QJsonObject attributes = lineAttributes(); !attributes.isEmpty())
                operation.insert(QStringLiteral("attributes"), attributes);
            break;
        case 6:
        case 7: {
            // The local variable hides the method of the same name already in its own initializer,
            // so the call needs this->.
            const QJsonObject embed = this->embed();
            operation.insert(QStringLiteral("insert"), embed);
            // An image gets a size half the time. When it does not, it takes the same path as the
            // other embeds: one chance in five of inline attributes, inserted unchecked and so at
            // times as an empty object.
            if (embed.contains(QStringLiteral("image")) && number(0, 1))
                operation.insert(QStringLiteral("attributes"), QJsonObject{{QStringLiteral("width"), 120.5},
                                                                           {QStringLiteral("height"), 80}});
            else if (number(0, 4) == 0)
                operation.insert(QStringLiteral("attributes"), inlineAttributes());
            if (number(0, 6) == 0)
                operation.insert(QStringLiteral("x-extra"), oddValue());
            break;
        }
        case 8:
            operation.insert(QStringLiteral("insert"), QString());
            break;
        default: {
            const QJsonValue unknown[] = {
                QJsonObject{{QStringLiteral("retain"), 3}},
                QStringLiteral("stray"),
                42,
                QJsonObject{{QStringLiteral("insert"), 5}},
                QJsonObject{{QStringLiteral("insert"),
                             QJsonObject{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}}},
            };
            // The element is appended as it is, since some are not objects, and continue then
            // skips the append after the switch, which would add an empty object as well.
            operations.append(unknown[number(0, 4)]);
            continue;
        }
        }
        operations.append(operation);
    }
    return operations;
}

} // namespace hl::test
