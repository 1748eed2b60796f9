/*
 * Builds a one-package index with a python3 script and serves it on a loopback port that the
 * system picks. The constructor does both in turn and blocks until the server's output names its
 * port, the server exits or a minute passes; on failure the error text is set and the index stays
 * not ready. The server's output is gathered in one log, which gives first the port and later the
 * request count.
 */
#include "support/automation/wheel_index.h"

#include "support/async_wait.h"

#include <QDir>
#include <QRegularExpression>

namespace hl::test {

namespace {

// Writes a pure-Python wheel by hand: the package, its metadata and the RECORD pip checks.
const char *const wheelBuilder = R"PY(import base64, hashlib, os, sys, zipfile
folder = sys.argv[1]
files = {
    "hl_sample_tool/__init__.py": "def greeting():\n    return 'hello from the wheel'\n",
    "hl_sample_tool-1.0.dist-info/METADATA": "Metadata-Version: 2.1\nName: hl-sample-tool\nVersion: 1.0\n",
    "hl_sample_tool-1.0.dist-info/WHEEL":
        "Wheel-Version: 1.0\nGenerator: hand\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
}
record = []
for name, text in files.items():
    data = text.encode("utf-8")
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    record.append("%s,sha256=%s,%d" % (name, digest, len(data)))
record.append("hl_sample_tool-1.0.dist-info/RECORD,,")
files["hl_sample_tool-1.0.dist-info/RECORD"] = "\n".join(record) + "\n"
project = os.path.join(folder, "simple", "hl-sample-tool")
os.makedirs(project)
wheel = "hl_sample_tool-1.0-py3-none-any.whl"
with zipfile.ZipFile(os.path.join(project, wheel), "w") as archive:
    for name, text in files.items():
        archive.writestr(name, text)
with open(os.path.join(project, "index.html"), "w") as page:
    page.write('<!DOCTYPE html><html><body><a href="%s">%s</a></body></html>\n' % (wheel, wheel))
)PY";

} // namespace

WheelIndex::WheelIndex()
{
    QProcess builder;
    builder.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"), QString::fromUtf8(wheelBuilder), m_folder.path()});
    // waitForFinished() is also false when python3 could not be started at all.
    if (!builder.waitForFinished(120000) || builder.exitCode() != 0) {
        m_error =
            QStringLiteral("building the wheel failed: ") + QString::fromUtf8(builder.readAllStandardError());
        return;
    }
    // The start-up line goes to standard output and the request lines to standard error; merged,
    // both end up in the log.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Without -u the start-up line would sit in python's buffer, as its output is a pipe, and the
    // port would not be seen.
    m_server.start(QStringLiteral("python3"),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                    QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                    QStringLiteral("--directory"), m_folder.path()});
    static const QRegularExpression serving(QStringLiteral("port (\\d+)"));
    waitUntil(
        [this] {
            m_serverLog += m_server.readAll();
            const auto match = serving.match(QString::fromUtf8(m_serverLog));
            if (match.hasMatch())
                m_port = match.captured(1).toInt();
            // An early exit ends the wait at once instead of using up the minute.
            return m_port != 0 || m_server.state() == QProcess::NotRunning;
        },
        60000);
    m_ready = m_port != 0;
    if (!m_ready)
        m_error = QStringLiteral("the index server did not start: ") + QString::fromUtf8(m_serverLog);
}

WheelIndex::~WheelIndex()
{
    // The server is ended and reaped before the members go, the folder it serves among them.
    m_server.kill();
    m_server.waitForFinished();
}

QUrl WheelIndex::simpleUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/simple/").arg(m_port));
}

int WheelIndex::requestCount()
{
    // Takes only what Qt has already read from the pipe, so the event loop must have run since a
    // request for it to count. Only GET lines are counted.
    m_serverLog += m_server.readAll();
    return int(QString::fromUtf8(m_serverLog).count(QStringLiteral("\"GET ")));
}

} // namespace hl::test
