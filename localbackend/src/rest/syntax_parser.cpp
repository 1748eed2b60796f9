/*
 * Turns the text of query parameters into fields, filters, condition trees, select items and order
 * terms by scanning it, without consulting a schema. Select, order, name and condition lists are
 * first cut by splitTopLevel, which leaves quotes and nested parentheses in the parts, and each
 * part then goes to a parser for one element. Embedded selects and nested and/or groups return to
 * the list parsers by recursion. Readers that take a position by reference move it past what they
 * consumed, and their callers go on from there. Malformed input ends in fail(), which throws, so
 * no partial result is returned.
 */
#include "rest/syntax_parser.h"

#include "rest/rest_error.h"

#include <QRegularExpression>

#include <algorithm>

namespace hl::localbackend::rest {

namespace {

// The operator words accepted after a field. parseCondition also uses this list to find where a
// field path ends, so a word added here changes how nested conditions are cut.
const QStringList operators{
    QStringLiteral("eq"),    QStringLiteral("neq"),    QStringLiteral("gt"),    QStringLiteral("gte"),
    QStringLiteral("lt"),    QStringLiteral("lte"),    QStringLiteral("like"),  QStringLiteral("ilike"),
    QStringLiteral("match"), QStringLiteral("imatch"), QStringLiteral("is"),    QStringLiteral("isdistinct"),
    QStringLiteral("in"),    QStringLiteral("cs"),     QStringLiteral("cd"),    QStringLiteral("ov"),
    QStringLiteral("sl"),    QStringLiteral("sr"),     QStringLiteral("nxr"),   QStringLiteral("nxl"),
    QStringLiteral("adj"),   QStringLiteral("fts"),    QStringLiteral("plfts"), QStringLiteral("phfts"),
    QStringLiteral("wfts")};
// These may carry (any) or (all). The text search operators below take another word in the same
// place, as in fts(english); the remaining operators accept no modifier.
const QStringList quantifiable{QStringLiteral("eq"),    QStringLiteral("gt"),    QStringLiteral("gte"),
                               QStringLiteral("lt"),    QStringLiteral("lte"),   QStringLiteral("like"),
                               QStringLiteral("ilike"), QStringLiteral("match"), QStringLiteral("imatch")};
const QStringList textSearch{QStringLiteral("fts"), QStringLiteral("plfts"), QStringLiteral("phfts"),
                             QStringLiteral("wfts")};
const QStringList aggregates{QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("avg"),
                             QStringLiteral("max"), QStringLiteral("min")};

[[noreturn]] void fail(const QString &what, const QString &text,
                       const QString &details = QStringLiteral("unexpected input"))
{
    // Both placeholders are filled by one arg() call. The text comes from the request, and with
    // chained calls a %2 inside the first argument would be replaced by the second.
    throw RestError::badQuery(QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text), details);
}

// An unquoted name: letters, digits, '_', '$' and blanks, in parts joined by single '-' (a '-'
// before '>' is an arrow). Anything else in a name is refused rather than read as part of it.
// Checked character by character: every filter, order term and select item has a name or two,
// and a regular expression run for each would cost a request more than the rest of its parsing.
bool isPlainName(const QString &name)
{
    bool inPart = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        // A surrogate pair is joined into one code point, so a letter outside the 16-bit range is
        // judged as a letter. A lone surrogate is no letter or number and gets the name refused.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        // A '-' needs a part before it and opens the need for another: "first-name" passes, while
        // "-a" and "a--b" fail here and "a-" fails at the final return.
        if (c == u'-') {
            if (!inPart)
                return false;
            inPart = false;
            continue;
        }
        if (!QChar::isLetter(c) && !QChar::isNumber(c) && c != u'_' && c != u'$' && c != u' ')
            return false;
        inPart = true;
    }
    // Also false for an empty name, so callers that go through checkedName need no emptiness test
    // of their own.
    return inPart;
}

QString checkedName(const QString &name, const QString &what, const QString &text)
{
    if (!isPlainName(name))
        fail(what, text, QStringLiteral("unexpected \"%1\" in a name").arg(name));
    return name;
}

// A name as written in a list or a select item: quoted (backslash escapes), or plain.
QString unquotedName(const QString &raw, const QString &what, const QString &text);

// Reads a double-quoted string starting at text[pos] == '"'; backslash escapes the next
// character. Leaves pos after the closing quote.
QString readQuoted(const QString &text, qsizetype &pos)
{
    QString value;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos];
        // The character after a backslash is taken as it is, so \" adds a quote without ending the
        // string. A backslash that is the last character has nothing to escape and runs into the
        // failure below.
        if (c == QLatin1Char('\\') && pos + 1 < text.size()) {
            value += text[pos + 1];
            pos += 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++pos;
            return value;
        }
        value += c;
        ++pos;
    }
    fail(QStringLiteral("quoted text"), text);
}

QString unquotedName(const QString &raw, const QString &what, const QString &text)
{
    const QString name = raw.trimmed();
    if (!name.startsWith(QLatin1Char('"')))
        return checkedName(name, what, text);
    qsizetype pos = 0;
    const QString unquoted = readQuoted(name, pos);
    // A quoted name must fill the whole piece: "a"b leaves pos short of the end and is refused, as
    // is the empty name "".
    if (pos != name.size() || unquoted.isEmpty())
        fail(what, text);
    return unquoted;
}

// Splits at `separator` outside quotes, parentheses and braces. Unbalanced parentheses or braces
// and an unterminated quote fail the parse of `what`.
QStringList splitTopLevel(const QString &text, QChar separator, const QString &what)
{
    // Parts are copied as written, with their quotes and escapes, because the parser of each part
    // still has to read them. Splitting id,author(name,age) at ',' gives id and author(name,age).
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        // The closing branch lowers depth inside its own condition. When the result is not
        // negative the test is false, the chain goes on, and the bracket is appended below like
        // any other character.
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('(') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char('}')) && --depth < 0)
            fail(what, text, QStringLiteral("unexpected \"%1\" at offset %2").arg(c).arg(i));
        else if (c == separator && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0)
        fail(what, text, QStringLiteral("unexpected end of input"));
    // The last part is added even when empty, so an empty text gives one empty part and "a," gives
    // two. The element parsers are the ones that refuse empty parts.
    parts << current;
    return parts;
}

bool startsWithArrow(const QString &text, qsizetype pos)
{
    return QStringView(text).mid(pos, 2) == u"->";
}

// One name or JSON key: quoted, or plain up to an arrow (or the end). A plain JSON key may be an
// array index, negative counting from the end.
QString readName(const QString &text, qsizetype &pos, bool jsonKey)
{
    if (pos < text.size() && text[pos] == QLatin1Char('"'))
        return readQuoted(text, pos);
    const qsizetype start = pos;
    while (pos < text.size() && !startsWithArrow(text, pos))
        ++pos;
    const QString name = text.mid(start, pos - start).trimmed();
    static const QRegularExpression index(QStringLiteral("^-?[0-9]+$"));
    // Tested before the name check, which would refuse the leading '-' of an index such as -1. For
    // a column name the shortcut is off, so -1 is an error there.
    if (jsonKey && index.match(name).hasMatch())
        return name;
    return checkedName(name, QStringLiteral("field"), text);
}

bool isInteger(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// Elements of `(a,"b,c",d)`: quoted elements take backslash escapes.
QStringList parseList(const QString &text)
{
    const QString inner = text.trimmed();
    if (!inner.startsWith(QLatin1Char('(')) || !inner.endsWith(QLatin1Char(')')))
        fail(QStringLiteral("list"), text);
    const QString body = inner.mid(1, inner.size() - 2);
    QStringList elements;
    if (body.trimmed().isEmpty())
        return elements;
    // The loop runs while pos <= size so that a trailing comma yields an empty last element: for
    // (a,) the comma moves pos to 2, the size of the body, and one more round adds "". An empty or
    // blank body has already returned an empty list.
    qsizetype pos = 0;
    while (pos <= body.size()) {
        QString element;
        if (pos < body.size() && body[pos] == QLatin1Char('"')) {
            element = readQuoted(body, pos);
        } else {
            const qsizetype start = pos;
            while (pos < body.size() && body[pos] != QLatin1Char(','))
                ++pos;
            // An unquoted element keeps its blanks and goes up to the next comma, whatever quotes
            // it has inside; only a quote in first place starts a quoted element.
            element = body.mid(start, pos - start);
            // The list ended at its first ')': what follows is not part of it.
            if (element.contains(QLatin1Char(')')))
                fail(QStringLiteral("list"), text);
        }
        elements << element;
        if (pos >= body.size())
            break;
        // Reached with something other than a comma only after a quoted element, as in ("a"b).
        if (body[pos] != QLatin1Char(','))
            fail(QStringLiteral("list"), text);
        ++pos;
    }
    return elements;
}

void checkOperation(Filter &filter, const QString &text)
{
    if (!operators.contains(filter.op))
        fail(QStringLiteral("filter"), text);
    if (!filter.modifier.isEmpty()) {
        // The modifier's own text decides what it means: any and all are quantifiers, and another
        // word is allowed only for text search. So eq(any) and fts(english) pass, while neq(any)
        // and eq(english) fail.
        const bool quantifier =
            filter.modifier == QLatin1String("any") || filter.modifier == QLatin1String("all");
        if (quantifier ? !quantifiable.contains(filter.op) : !textSearch.contains(filter.op))
            fail(QStringLiteral("filter"), text);
    }
    if (filter.op == QLatin1String("is")) {
        static const QStringList values{QStringLiteral("null"), QStringLiteral("not_null"),
                                        QStringLiteral("true"), QStringLiteral("false"),
                                        QStringLiteral("unknown")};
        // The comparison ignores case but filter.value keeps the case it was written in, so code
        // that reads it later must not expect lower case.
        if (!values.contains(filter.value.toLower()))
            fail(QStringLiteral("is filter"), text);
    }
}

// `op[(modifier)]` at pos; leaves pos on the '.' before the value.
void readOperator(Filter &filter, const QString &text, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && text[pos].isLetter())
        ++pos;
    // A known operator takes the list's own text, shared rather than copied.
    const QStringView word = QStringView(text).mid(start, pos - start);
    const auto known = std::find(operators.cbegin(), operators.cend(), word);
    filter.op = known != operators.cend() ? *known : word.toString();
    if (pos < text.size() && text[pos] == QLatin1Char('(')) {
        const qsizetype close = text.indexOf(QLatin1Char(')'), pos);
        if (close < 0)
            fail(QStringLiteral("filter"), text);
        filter.modifier = text.mid(pos + 1, close - pos - 1);
        pos = close + 1;
    }
    if (pos >= text.size() || text[pos] != QLatin1Char('.'))
        fail(QStringLiteral("filter"), text);
    // Steps over the '.', so pos ends on the first character of the value. Both callers take the
    // value as the rest of the text from there; it may be empty.
    ++pos;
}

SelectItem parseSelectItem(const QString &raw);

// Cuts an `alias:` prefix off a select item. For total:amount::text the alias is total and the
// rest amount::text; without a prefix the alias is left untouched and the rest is the whole text.
void splitAlias(const QString &text, QString &alias, QString &rest)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (quoted)
            continue;
        // Past an opening parenthesis or an arrow a ':' no longer names this item: in
        // posts(label:title) it belongs to the child inside.
        if (c == QLatin1Char('(') || startsWithArrow(text, i))
            break;
        if (c == QLatin1Char(':')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char(':'))
                break; // a cast
            alias = unquotedName(text.left(i), QStringLiteral("select"), text);
            rest = text.mid(i + 1).trimmed();
            return;
        }
    }
    rest = text;
}

void splitCast(const QString &text, QString &field, QString &cast)
{
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('"'))
            quoted = !quoted;
        // Only a pair of colons outside quotes starts a cast, and the first pair wins:
        // amount::text gives the field amount and the cast text.
        if (!quoted && text[i] == QLatin1Char(':') && text[i + 1] == QLatin1Char(':')) {
            field = text.left(i);
            cast = text.mid(i + 2).trimmed();
            return;
        }
    }
    field = text;
}

SelectItem parseSelectItem(const QString &raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        fail(QStringLiteral("select"), raw);
    SelectItem item;
    if (text == QLatin1String("*")) {
        item.kind = SelectItem::Kind::Star;
        return item;
    }
    // The spread mark is removed before the alias and the relation are looked for. It is valid for
    // an embed alone, so a plain field with it fails below and an aggregate call is not recognised
    // when it is set.
    if (text.startsWith(QLatin1String("..."))) {
        item.spread = true;
        text = text.mid(3).trimmed();
    }
    QString rest;
    splitAlias(text, item.alias, rest);

    // Parentheses outside quotes: an embed, or an aggregate call.
    qsizetype open = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && rest[i] == QLatin1Char('(')) {
            open = i;
            break;
        }
    }
    if (open < 0) {
        if (item.spread)
            fail(QStringLiteral("select"), raw);
        QString fieldText;
        splitCast(rest, fieldText, item.cast);
        item.field = parseField(fieldText);
        return item;
    }
    // Finds the parenthesis that matches the first one by counting nested pairs, so
    // posts(id,author(name)) closes at its last character and not after name.
    qsizetype close = -1;
    int depth = 0;
    quoted = false;
    for (qsizetype i = open; i < rest.size(); ++i) {
        if (rest[i] == QLatin1Char('"'))
            quoted = !quoted;
        if (quoted)
            continue;
        if (rest[i] == QLatin1Char('('))
            ++depth;
        else if (rest[i] == QLatin1Char(')') && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close < 0)
        fail(QStringLiteral("select"), raw);
    const QString head = rest.left(open).trimmed();
    const QString body = rest.mid(open + 1, close - open - 1).trimmed();
    const QString tail = rest.mid(close + 1).trimmed();

    // count(), or field.sum() and its kin.
    const qsizetype dot = head.lastIndexOf(QLatin1Char('.'));
    // For amount.sum()::int the head is amount.sum, the function sum, the field amount and the
    // cast int. Of the aggregates only count may stand without a field; sum() alone goes on as an
    // embed of a relation called sum.
    const QString function = dot >= 0 ? head.mid(dot + 1) : head;
    if (body.isEmpty() && !item.spread && aggregates.contains(function) &&
        (dot >= 0 || function == QLatin1String("count"))) {
        item.kind = SelectItem::Kind::Aggregate;
        item.aggregate = function;
        if (dot >= 0)
            item.field = parseField(head.left(dot));
        if (tail.startsWith(QLatin1String("::")))
            item.cast = tail.mid(2).trimmed();
        else if (!tail.isEmpty())
            fail(QStringLiteral("select"), raw);
        return item;
    }
    if (!tail.isEmpty())
        fail(QStringLiteral("select"), raw);

    item.kind = SelectItem::Kind::Embed;
    // At most a relation and two '!' parts, in either order: author!some_fk!inner sets a hint and
    // the join kind. The words inner and left are always read as join kinds, and a second hint
    // fails because the first is already set.
    const QStringList parts = head.split(QLatin1Char('!'));
    if (parts.size() > 3)
        fail(QStringLiteral("select"), raw);
    item.relation = unquotedName(parts.first(), QStringLiteral("select"), raw);
    for (const QString &hint : parts.mid(1)) {
        if (hint == QLatin1String("inner"))
            item.inner = true;
        else if (hint == QLatin1String("left"))
            item.inner = false;
        else if (!hint.isEmpty() && item.hint.isEmpty())
            item.hint = checkedName(hint, QStringLiteral("select"), raw);
        else
            fail(QStringLiteral("select"), raw);
    }
    // Empty parentheses are recorded by a flag, since passing an empty body to parseSelect would
    // fail on its one empty part.
    if (body.isEmpty())
        item.emptySelect = true;
    else
        item.children = parseSelect(body);
    return item;
}

Condition parseCondition(const QString &raw);

QList<Condition> parseConditionList(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The outer parentheses are required here and stripped before splitting. An empty pair still
    // gives one empty part, which parseCondition refuses, so a group has at least one child.
    if (!trimmed.startsWith(QLatin1Char('(')) || !trimmed.endsWith(QLatin1Char(')')))
        fail(QStringLiteral("logic tree"), text);
    QList<Condition> conditions;
    for (const QString &part :
         splitTopLevel(trimmed.mid(1, trimmed.size() - 2), QLatin1Char(','), QStringLiteral("logic tree")))
        conditions << parseCondition(part);
    return conditions;
}

Condition parseCondition(const QString &raw)
{
    const QString text = raw.trimmed();
    for (const bool negated : {true, false}) {
        for (const auto &[word, kind] : {std::pair{QStringLiteral("and"), Condition::Kind::And},
                                         std::pair{QStringLiteral("or"), Condition::Kind::Or}}) {
            const QString prefix = (negated ? QStringLiteral("not.") : QString()) + word + QLatin1Char('(');
            if (text.startsWith(prefix)) {
                Condition condition;
                condition.kind = kind;
                condition.negated = negated;
                // Starts one character before the end of the prefix to keep the '(' that
                // parseConditionList expects: not.and( has 8 characters, so the text is taken from
                // index 7.
                condition.children = parseConditionList(text.mid(prefix.size() - 1));
                return condition;
            }
        }
    }

    // field[.field...].[not.]op[(mod)].value - the field ends where an operator word follows.
    QStringList names;
    qsizetype pos = 0;
    Condition condition;
    while (true) {
        QString name;
        const qsizetype start = pos;
        if (pos < text.size() && text[pos] == QLatin1Char('"')) {
            // Called just to move pos past the closing quote. The name is then cut from the text
            // with its quotes and whatever follows up to the next dot, because parseField or
            // unquotedName reads the quoting later. Thus "a.b".eq.1 has one name, not two.
            readQuoted(text, pos);
            name = text.mid(start, pos - start);
            while (pos < text.size() && text[pos] != QLatin1Char('.'))
                ++pos;
            name = text.mid(start, pos - start);
        } else {
            while (pos < text.size() && text[pos] != QLatin1Char('.'))
                ++pos;
            name = text.mid(start, pos - start);
        }
        if (pos >= text.size())
            fail(QStringLiteral("logic tree"), raw);
        ++pos;
        names << name;
        // What follows: "not." or an operator?
        qsizetype look = pos;
        if (text.mid(look, 4) == QLatin1String("not."))
            look += 4;
        qsizetype end = look;
        while (end < text.size() && text[end].isLetter())
            ++end;
        const QString word = text.mid(look, end - look);
        // The word must be a known operator followed by '.' or '('; otherwise it is one more name
        // and the loop goes on. For author.name.not.eq.Ann the names are author and name, the
        // filter is negated, and pos moves on to eq.
        if (operators.contains(word) && end < text.size() &&
            (text[end] == QLatin1Char('.') || text[end] == QLatin1Char('('))) {
            if (look != pos)
                condition.filter.negated = true;
            pos = look;
            break;
        }
    }
    Filter &filter = condition.filter;
    // The last name is the filtered field, possibly with a JSON path, and the names before it lead
    // through embeds. In author.name.eq.Ann the path is author and the field name.
    filter.field = parseField(names.takeLast());
    for (const QString &name : names)
        condition.embedPath << unquotedName(name, QStringLiteral("logic tree"), raw);
    readOperator(filter, text, pos);
    const QString value = text.mid(pos);
    if (filter.op == QLatin1String("in")) {
        filter.list = parseList(value);
    } else if (value.startsWith(QLatin1Char('"'))) {
        // Quoting lets a value hold commas and parentheses that would otherwise split or close the
        // tree, as in period.ov."[1,5)". The quoted text has to be the entire value.
        qsizetype valuePos = 0;
        filter.value = readQuoted(value, valuePos);
        if (valuePos != value.size())
            fail(QStringLiteral("logic tree"), raw);
    } else {
        // A ')' outside braces would close the tree: here it is text after the condition.
        static const QRegularExpression braces(QStringLiteral("\\{[^}]*\\}"));
        // Brace groups are removed from a copy just for this test, and filter.value keeps them. A
        // value such as f(x) is refused although its parentheses balance.
        if (QString(value).remove(braces).contains(QLatin1Char(')')))
            fail(QStringLiteral("logic tree"), raw);
        filter.value = value;
    }
    checkOperation(filter, raw);
    return condition;
}

} // namespace

Field parseField(const QString &text)
{
    const QString trimmed = text.trimmed();
    Field field;
    qsizetype pos = 0;
    field.name = readName(trimmed, pos, false);
    if (field.name.isEmpty())
        fail(QStringLiteral("field"), text);
    while (pos < trimmed.size()) {
        JsonStep step;
        // The longer arrow is tested first, because "->" matches the start of "->>" as well. Text
        // that is neither, such as the b in "a"b, is an error.
        if (trimmed.mid(pos, 3) == QLatin1String("->>")) {
            step.asText = true;
            pos += 3;
        } else if (startsWithArrow(trimmed, pos)) {
            pos += 2;
        } else {
            fail(QStringLiteral("field"), text);
        }
        // Noted before readName moves pos and drops the quotes: data->0 is an array index, while
        // data->"0" is the object key 0.
        const bool quotedKey = pos < trimmed.size() && trimmed[pos] == QLatin1Char('"');
        step.key = readName(trimmed, pos, true);
        if (step.key.isEmpty())
            fail(QStringLiteral("field"), text);
        // An unquoted number too large for 64 bits does not count as an index and stays a key.
        step.isIndex = !quotedKey && isInteger(step.key);
        field.path << step;
    }
    return field;
}

QList<SelectItem> parseSelect(const QString &text)
{
    QList<SelectItem> items;
    for (const QString &part : splitTopLevel(text, QLatin1Char(','), QStringLiteral("select")))
        items << parseSelectItem(part);
    return items;
}

Filter parseOperation(Field field, const QString &text)
{
    Filter filter;
    filter.field = std::move(field);
    qsizetype pos = 0;
    if (text.startsWith(QLatin1String("not."))) {
        filter.negated = true;
        pos = 4;
    }
    readOperator(filter, text, pos);
    // Unlike a value inside a logic tree, this one is not unquoted, so eq."a" compares with the
    // quotes included. For `in` the raw value is kept beside the parsed list.
    filter.value = text.mid(pos);
    if (filter.op == QLatin1String("in"))
        filter.list = parseList(filter.value);
    checkOperation(filter, text);
    return filter;
}

Condition parseLogicTree(Condition::Kind kind, bool negated, const QString &text)
{
    Condition condition;
    condition.kind = kind;
    condition.negated = negated;
    condition.children = parseConditionList(text);
    return condition;
}

QList<OrderTerm> parseOrder(const QString &text)
{
    QList<OrderTerm> terms;
    for (const QString &raw : splitTopLevel(text, QLatin1Char(','), QStringLiteral("order"))) {
        // Suffixes are taken from the end, first the null placement and then the direction, so
        // id.desc.nullslast is accepted and id.nullslast.desc is not. Each step leaves at least
        // one part, which lets a column named desc be ordered by on its own.
        QStringList parts = splitTopLevel(raw.trimmed(), QLatin1Char('.'), QStringLiteral("order"));
        OrderTerm term;
        if (parts.size() > 1 &&
            (parts.last() == QLatin1String("nullsfirst") || parts.last() == QLatin1String("nullslast")))
            term.nulls = parts.takeLast() == QLatin1String("nullsfirst") ? OrderTerm::Nulls::First
                                                                         : OrderTerm::Nulls::Last;
        if (parts.size() > 1 &&
            (parts.last() == QLatin1String("asc") || parts.last() == QLatin1String("desc")))
            term.descending = parts.takeLast() == QLatin1String("desc");
        // Whatever is left must be one field. Two parts, as in a.b.desc, or a parenthesis, as in
        // author(name), fail here.
        if (parts.size() != 1 || parts.first().contains(QLatin1Char('(')))
            fail(QStringLiteral("order"), raw);
        term.field = parseField(parts.first());
        terms << term;
    }
    return terms;
}

QStringList parseNameList(const QString &text)
{
    QStringList names;
    // Order and duplicates are kept as written; an empty entry, as in a,,b, fails the name check.
    for (const QString &raw : splitTopLevel(text, QLatin1Char(','), QStringLiteral("column list")))
        names << unquotedName(raw, QStringLiteral("column list"), text);
    return names;
}

} // namespace hl::localbackend::rest
