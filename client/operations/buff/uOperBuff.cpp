/*
 * Shows one operation buffer in an embedded journal and moves its operation ids to and from a
 * file. The rows live in data sets reached through OperBuffers(), not in the window: m_code
 * selects the temporary or the stored one, and shownRows() turns that choice into a data set for
 * the other methods. Loading first settles what happens to the present rows, then checks the
 * file's line. After that a stored buffer is filled by one server call, the temporary one row by
 * row through cdsBufImp.
 */
#include "uOperBuff.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ListWindow.h"
#include "OperBuffers.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uBuffSelector.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const char kWindowName[] = "TOperBuff";
const char kFileFilter[] = "Содержимое буфера (*.bds);;Все файлы (*)";

[[noreturn]] void refuseLine(const QString& line)
{
    // Only the first 50 characters are quoted, so a wrong file with a very long line does not
    // flood the message.
    throw UserError(QStringLiteral("Неверный список операций буфера: ") + line.left(50));
}

} // namespace

QString BufferFileLine(const ClientDataSet& rows)
{
    QString line;
    QSet<qint64> written;
    if (!rows.isActive())
        return line;
    rows.forEachRow([&](const RecordRef& r) {
        const qint64 id = r.asInteger(u"id_Oper");
        // Rows with ids 5, 17, 5, 230 give ",5,17,230": the first occurrence fixes the place and
        // the later one is dropped.
        if (!written.contains(id)) {
            written.insert(id);
            line += QLatin1Char(',') + QString::number(id);
        }
    });
    return line;
}

QList<int> ParseBufferFileLine(const QString& line)
{
    // One leading comma is allowed because BufferFileLine writes it. ",5, 17" passes, while
    // "5,,17" and "5," do not, as each later comma needs a number after it.
    static const QRegularExpression format(QStringLiteral(R"(^\s*,?\s*\d{1,10}\s*(,\s*\d{1,10}\s*)*$)"));
    QList<int> ids;
    // A blank line is an empty buffer and not an error, though the pattern would reject it.
    if (line.trimmed().isEmpty())
        return ids;
    if (!format.match(line).hasMatch())
        refuseLine(line);
    for (const QString& item : line.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        // Ten digits can exceed an int: 9999999999 fits the pattern but fails the conversion and
        // is refused here.
        if (!ok)
            refuseLine(line);
        ids << id;
    }
    return ids;
}

TOperBuff::TOperBuff(QWidget* parent)
    : QWidget(parent)
    , m_code(TOperBuffers::kLocalBuffer)
{
    setObjectName(QString::fromLatin1(kWindowName));
    // The journal comes from another subsystem through the catalogue. Without it the window has
    // nothing to show, so construction stops before any control is made.
    const auto& embed = Catalogue().services.embedJournal;
    if (!embed)
        throw UserError(QStringLiteral("Журнал операций недоступен"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Буфер"), this));
    edBuff = new QLineEdit(this);
    edBuff->setReadOnly(true);
    top->addWidget(edBuff, 1);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("btnBuff"));
    pick->setFixedWidth(28);
    connect(pick, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { chooseBuffer(); }); });
    top->addWidget(pick);
    auto* tools = new QToolBar(this);
    aSave = tools->addAction(QStringLiteral("Выгрузить операции"));
    aLoad = tools->addAction(QStringLiteral("Загрузить операции"));
    connect(aSave, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            const QString path
                = QFileDialog::getSaveFileName(this, QString(), QString(), QString::fromUtf8(kFileFilter));
            // A name typed without a suffix gets one: "ops" becomes "ops.bds", while "ops.txt"
            // stays as it is.
            if (!path.isEmpty())
                saveToFile(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".bds") : path);
        });
    });
    connect(aLoad, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            const QString path
                = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromUtf8(kFileFilter));
            if (!path.isEmpty())
                loadFromFile(path);
        });
    });
    top->addWidget(tools);

    m_journal
        = std::make_unique<EmbeddedJournal>(embed(this, QString::fromLatin1(kWindowName), EmbeddedJournalUse::Buffer));
    fArc1 = m_journal->frame;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fArc1, 1);

    TOperBuffers& buffers = OperBuffers();
    // Both data sets are connected once, so showBuffer can switch between them without
    // reconnecting. They are not created by this window; having it as the receiver ends the
    // connections when it is destroyed.
    for (ClientDataSet* rows : {buffers.cdsLCBuff, buffers.cdsOPBuff}) {
        connect(rows, &ClientDataSet::dataSetChanged, this, &TOperBuff::updateActions);
        connect(rows, &ClientDataSet::activeChanged, this, &TOperBuff::updateActions);
        connect(rows, &ClientDataSet::cursorMoved, this, &TOperBuff::updateActions);
    }
    showBuffer(TOperBuffers::kLocalBuffer, QStringLiteral("Временный буфер"));
}

// Defined here because the header only declares EmbeddedJournal, and unique_ptr needs the full
// type to delete it.
TOperBuff::~TOperBuff() = default;

ClientDataSet* TOperBuff::shownRows() const
{
    return m_code == TOperBuffers::kLocalBuffer ? OperBuffers().cdsLCBuff : OperBuffers().cdsOPBuff;
}

void TOperBuff::showBuffer(int code, const QString& name)
{
    ClientDataSet& stored = *OperBuffers().cdsOPBuff;
    // Must be set before shownRows() is called below, which chooses the data set by it.
    m_code = code;
    edBuff->setText(name);
    // Closed for the temporary buffer too, so no stored rows stay open behind it. For a stored
    // buffer this makes open() read again with the new parameter, even when the code is unchanged.
    stored.close();
    if (code != TOperBuffers::kLocalBuffer) {
        stored.setParam(u"@id_Buff", code);
        stored.open();
    }
    m_journal->show(shownRows());
    updateActions();
}

void TOperBuff::chooseBuffer()
{
    WaitCursor wait;
    int code = m_code;
    QString name;
    // The window keeps its present buffer unless SelectBuff reports a choice.
    if (SelectBuff(code, name))
        showBuffer(code, name);
}

void TOperBuff::updateActions()
{
    const ClientDataSet* rows = shownRows();
    aSave->setEnabled(rows->isActive() && !rows->isEmpty());
}

void TOperBuff::saveToFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(
            QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(":\n") + file.errorString());
    // Latin-1 loses nothing here, as the line holds only commas and decimal numbers.
    const QByteArray line = BufferFileLine(*shownRows()).toLatin1();
    if (file.write(line) != line.size())
        throw UserError(
            QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(":\n") + file.errorString());
}

bool TOperBuff::clearBeforeLoad()
{
    // The result tells the caller whether to go on, not whether anything was deleted. False comes
    // only from Cancel; No returns true with the rows kept, so the file's operations are added to
    // them.
    ClientDataSet& rows = *shownRows();
    if (!rows.isActive() || rows.isEmpty())
        return true;
    DialogRequest request;
    request.icon = QMessageBox::Question;
    request.caption = QStringLiteral("Очистить буфер?");
    request.text
        = QStringLiteral("В буфере находится %1 операций\nОчистить буфер перед загрузкой?").arg(rows.recordCount());
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Cancel;
    const QMessageBox::StandardButton answer = DialogService::ask(request, this);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        while (rows.isActive() && !rows.isEmpty()) {
            // The loop takes the first row each time and ends when none is left, so it depends on
            // DeleteFromBuffer removing that row from this same data set.
            rows.first();
            OperBuffers().DeleteFromBuffer(rows);
        }
    return true;
}

void TOperBuff::loadFromFile(const QString& path)
{
    if (!clearBeforeLoad())
        return;
    WaitCursor wait;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(":\n") + file.errorString());
    // Only the first line counts. The line ends are removed because this text itself is passed on
    // as a parameter below.
    const QString line = QString::fromLatin1(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // The returned ids are not needed; the call is made for the exception it throws on a bad line.
    ParseBufferFileLine(line); // the whole line is checked before anything is added
    if (m_code != TOperBuffers::kLocalBuffer) {
        // The guard refreshes the journal even if the server call throws, so the window shows what
        // the buffer holds after a failure too.
        const auto refresh = qScopeGuard([this] { m_journal->refresh(); });
        CallServer(QStringLiteral("OP_BuffAddList"), {m_code, line});
        return;
    }
    ClientDataSet& imported = *OperBuffers().cdsBufImp;
    // Closes the import set on every way out, including an exception while a row is being added.
    const auto close = qScopeGuard([&imported] { imported.close(); });
    imported.close();
    imported.setParam(u"@LDList", line);
    imported.open();
    for (imported.first(); !imported.eof(); imported.next())
        OperBuffers().AddToLCBuffer(imported);
    if (shownRows()->isActive())
        m_journal->show(shownRows());
}

void ShowOperBuff()
{
    const QString name = QString::fromLatin1(kWindowName);
    // The window name is the key: while a window of that name is open it is brought forward and no
    // second TOperBuff is built.
    if (TListWindow::bringForward(name))
        return;
    (new TListWindow(name, QStringLiteral("Буфер операций"), new TOperBuff))->showChild();
}

} // namespace qrt::client
