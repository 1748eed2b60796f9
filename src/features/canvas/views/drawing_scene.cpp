/*
 * Converts drawing scenes between their stored JSON text and the parts the page is given.
 * handOver() parses a stored scene, merges its app state over defaults, filters its files and
 * collects log lines on the way; fromChange() goes the other way and builds a full scene from what
 * a change carries. Bad files are mostly left out with a log line, while a scene that cannot be
 * used throws AppException. The functions keep no state, and the current time is passed in.
 */
#include "features/canvas/views/drawing_scene.h"

#include "base/error/app_exception.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace hl::drawing_scene {

namespace {

// Gives the type names used in the log lines and error texts.
QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("num");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("Undefined");
}

// A key holding null counts as missing, unlike with contains().
bool present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// Keeps a stored file entry the page can show, or says why it is left out.
std::optional<QJsonObject> normalisedFile(const QString &key, const QJsonValue &value, qint64 nowMs,
                                          QStringList &lines)
{
    const QString name = QStringLiteral("파일 ") + key;
    if (!value.isObject()) {
        lines << name + QStringLiteral(": 올바르지 않은 객체 형식으로 제외됨");
        return std::nullopt;
    }
    QJsonObject file = value.toObject();
    // This asks only whether the keys exist; a null value passes here and is dropped by the check
    // further down.
    if (!file.contains(QStringLiteral("dataURL")) || !file.contains(QStringLiteral("mimeType"))) {
        lines << name + QStringLiteral(": 필수 필드(dataURL, mimeType) 누락으로 제외됨");
        return std::nullopt;
    }
    const QJsonValue dataUrl = file.value(QStringLiteral("dataURL"));
    const QJsonValue mimeType = file.value(QStringLiteral("mimeType"));
    for (const QJsonValue &field : {dataUrl, mimeType}) {
        // A number, list or other non-text value throws and so ends the whole hand-over, whereas
        // the other faults cost only this one file.
        if (!field.isString() && !field.isNull())
            throw AppException(name + QStringLiteral(": dataURL and mimeType must be texts, not ") +
                               kindOf(field));
    }
    const QString url = dataUrl.toString();
    // The URL must carry its data inline as base64: "data:image/png;base64,AAAA" passes, while a
    // web address or a "data:" URL without "base64," leaves the file out.
    if (dataUrl.isNull() || mimeType.isNull() || !url.startsWith(QLatin1String("data:")) ||
        !url.contains(QLatin1String("base64,"))) {
        lines << name + QStringLiteral(": 유효하지 않은 dataURL 또는 mimeType 제외됨");
        return std::nullopt;
    }
    // Overwrites a stored id, so that the entry always agrees with the key it is filed under.
    file.insert(QStringLiteral("id"), key);
    // A creation time already stored is kept; a missing or null one becomes nowMs, as a double
    // because that is how JSON numbers are held.
    if (!present(file, QStringLiteral("created")))
        file.insert(QStringLiteral("created"), double(nowMs));
    lines << name + QStringLiteral(" 정규화 완료");
    return file;
}

} // namespace

QString source()
{
    return QStringLiteral("https://excalidraw.com");
}

QJsonObject defaultAppState()
{
    return QJsonObject{
        {QStringLiteral("viewBackgroundColor"), QStringLiteral("#ffffff")},
        {QStringLiteral("gridSize"), QJsonValue::Null},
        {QStringLiteral("currentItemStrokeColor"), QStringLiteral("#1e1e1e")},
        {QStringLiteral("currentItemBackgroundColor"), QStringLiteral("transparent")},
        {QStringLiteral("currentItemFillStyle"), QStringLiteral("solid")},
        {QStringLiteral("currentItemStrokeWidth"), 2},
        {QStringLiteral("currentItemRoughness"), 1},
        {QStringLiteral("currentItemOpacity"), 100},
        {QStringLiteral("theme"), QStringLiteral("light")},
    };
}

QJsonObject minimalAppState()
{
    return QJsonObject{{QStringLiteral("viewBackgroundColor"), QStringLiteral("#ffffff")}};
}

// Gives nothing when the payload is not an object or has none of the three parts, so that an empty
// message does not turn into an empty scene. One part is enough: a change with only `elements`
// gets a white background and no files. The parts are copied without checking their types.
std::optional<QJsonObject> fromChange(const QJsonValue &payload)
{
    if (!payload.isObject())
        return std::nullopt;
    const QJsonObject change = payload.toObject();
    const bool hasElements = present(change, QStringLiteral("elements"));
    const bool hasAppState = present(change, QStringLiteral("appState"));
    const bool hasFiles = present(change, QStringLiteral("files"));
    if (!hasElements && !hasAppState && !hasFiles)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("excalidraw")},
        {QStringLiteral("version"), 2},
        {QStringLiteral("source"), source()},
        {QStringLiteral("elements"), hasElements ? change.value(QStringLiteral("elements")) : QJsonArray()},
        {QStringLiteral("appState"),
         hasAppState ? change.value(QStringLiteral("appState")) : QJsonValue(minimalAppState())},
        {QStringLiteral("files"), hasFiles ? change.value(QStringLiteral("files")) : QJsonObject()},
    };
}

int elementCount(const QJsonObject &scene)
{
    int count = 0;
    for (const QJsonValue &element : scene.value(QStringLiteral("elements")).toArray()) {
        // An element without the flag, or with one that is not a boolean, counts as live: of {},
        // {"isDeleted": true} and {"isDeleted": false}, two are counted.
        if (!element.toObject().value(QStringLiteral("isDeleted")).toBool())
            ++count;
    }
    return count;
}

int elementCount(const QString &content)
{
    if (content.isEmpty())
        return 0;
    // Text that does not parse, or is not an object, ends up as an empty scene and counts 0
    // instead of throwing.
    return elementCount(QJsonDocument::fromJson(content.toUtf8()).object());
}

// Throws when the text is not valid JSON, is not an object, holds elements of a wrong type or has
// a file whose dataURL or mimeType is neither text nor null. The lines gathered up to then are
// lost with the result, since they are returned only at the end.
HandOver handOver(const QString &content, qint64 nowMs)
{
    HandOver result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppException(QStringLiteral("FormatException: ") + error.errorString());
    if (!document.isObject())
        throw AppException(QStringLiteral("the stored scene is not an object"));
    const QJsonObject scene = document.object();

    result.lines << QStringLiteral("디코딩된 데이터 타입: Map");
    const QJsonValue elements = scene.value(QStringLiteral("elements"));
    // Counts deleted elements too, unlike elementCount().
    result.lines << QStringLiteral("elements 수: ") + (elements.isArray()
                                                           ? QString::number(elements.toArray().size())
                                                           : QStringLiteral("List가 아님"));
    const QJsonValue files = scene.value(QStringLiteral("files"));
    // Empty when `files` is not an object, so the type is checked separately before it is used.
    const QJsonObject storedFiles = files.toObject();
    if (files.isObject()) {
        result.lines << QStringLiteral("files 수: ") + QString::number(storedFiles.size());
        for (const QString &key : storedFiles.keys())
            result.lines << QStringLiteral("파일: ") + key;
    } else if (!files.isUndefined()) {
        result.lines << QStringLiteral("files 키 존재하지만 Map이 아님: ") + kindOf(files);
    }

    // The defaults go in first and stored values replace them key by key: a stored {"theme":
    // "dark"} changes the theme and leaves the other defaults standing. A stored null replaces a
    // default as well.
    result.appState = defaultAppState();
    const QJsonValue storedState = scene.value(QStringLiteral("appState"));
    if (storedState.isObject()) {
        const QJsonObject state = storedState.toObject();
        for (auto it = state.begin(); it != state.end(); ++it)
            result.appState.insert(it.key(), it.value());
    }
    // Removed after the merge, because it can come in only with the stored state.
    result.appState.remove(QStringLiteral("collaborators"));

    if (files.isObject()) {
        for (auto it = storedFiles.begin(); it != storedFiles.end(); ++it) {
            if (auto file = normalisedFile(it.key(), it.value(), nowMs, result.lines))
                result.files.insert(it.key(), *file);
        }
    }

    // Elements that are not a list fail the whole hand-over: the page keeps its empty scene, and the
    // stored one is not saved over.
    result.hasElements = elements.isArray();
    // Missing or null elements give an empty list with hasElements false, which lets the caller
    // tell them from a stored empty list, where it is true.
    if (elements.isArray())
        result.elements = elements.toArray();
    else if (!elements.isUndefined() && !elements.isNull())
        throw AppException(QStringLiteral("elements is not a list but ") + kindOf(elements));
    result.lines << QStringLiteral("다이어그램 데이터 준비됨: ") + QString::number(result.elements.size()) +
                        QStringLiteral(" 개 요소");
    return result;
}

} // namespace hl::drawing_scene
