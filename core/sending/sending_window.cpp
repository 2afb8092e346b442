// T_PostSrv, the sending window: widgets, their handlers and the wiring of the two sending paths
// (sending_window.h). The rules it applies are in send_engine.h, relay_sending.h and own_server_sending.h.

#include "core/sending/sending_window.h"

#include "core/base/widget_factory.h"
#include "core/settings/accounts.h"
#include "core/base/close_query.h"
#include "core/settings/ini_info.h"
#include "core/logs/log_viewer.h"
#include "core/language/msg_language.h"
#include "core/project/project_attachments.h"
#include "core/project/project_files.h"
#include "core/schedule/schedule_dialog.h"
#include "core/sending/send_status_delegate.h"
#include "core/base/text_helpers.h"
#include "core/base/window_host.h"
#include "core/base/tool_commands.h"
#include "core/base/tool_window_exit.h"
#include "core/base/user_messages.h"
#include "core/sending/result_rows.h"
#include "platform/clock.h"
#include "platform/widgets/editing_area.h"
#include "platform/widgets/message_box.h"
#include "platform/name_servers.h"
#include "platform/widgets/string_grid_view.h"
#include "platform/text_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Panels 0..5 are elapsed, total, waiting, good, bad and unknown; the last one stretches over the
// rest of the bar.
constexpr int kStatusPanels = 7;
constexpr int kSchedulePanel = kStatusPanels - 1;   // the schedule and series text, after the counters

QSpinBox* newSpinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = named(new QSpinBox(parent), name);
    spin->setRange(minimum, maximum);
    return spin;
}

void setEditEnabled(QLineEdit* edit, bool on)
{
    edit->setEnabled(on);   // the style greys a disabled edit as the button face
}

}  // namespace

T_PostSrv::T_PostSrv(StringGrid* listGrid, const QStringList& columnTitles, QWidget* parent)
    : QWidget(parent),
      msl(new TMsgLanguage(this, sendingWindowTexts())),
      m_list(listGrid),
      m_columnTitles(columnTitles),
      m_emailColumn(ProjectIniInfo.Column),
      m_external(m_run, m_content, ProjectIniInfo, this),
      m_relay(m_run, m_content, this),
      m_log([this](const QString& text) { reportLogFailure(text); })
{
    setObjectName(QStringLiteral("_PostSrv"));
    setWindowTitle(tr("Sending list"));
    msl->setObjectName(QStringLiteral("msl"));
    buildWidgets();
    TimerSch.setObjectName(QStringLiteral("TimerSch"));
    TimerSer.setObjectName(QStringLiteral("TimerSer"));
    // connectPaths and takeProject follow, so the result grid and the sender fields are filled
    // only after the translation is requested.
    WindowHost::requestTranslation(this);   // before the project's values fill the fields, so no language file replaces them
    connect(&TimerSch, &QTimer::timeout, this, &T_PostSrv::TimerSchTimer);
    connect(&TimerSer, &QTimer::timeout, this, &T_PostSrv::TimerSerTimer);
    connectPaths();
    takeProject(listGrid ? listGrid->columnCount() : 0);
    TaskObj.LoadFromIni();
    SeriesObj.LoadFromIni();
    FormShow();
    // Every control is turned on and Stop off first; cbIspDClick then greys the relay-only
    // controls when the external path is chosen, so this order matters.
    EnableSendControls(1, true);
    cbIspDClick();
    cbLogClick();
    UpdateStatusBar();
    // TaskObj must be loaded before this call, which reads TaskObj.Enabled.
    m_check.startCountdown(scheduleCountdownOnOpen, TaskObj.Enabled);
}

T_PostSrv::~T_PostSrv()
{
    // The members, the result grid among them, are destroyed before the base class deletes the
    // child view, so the view is detached first.
    sgR->setGrid(nullptr);
}

// The project's texts and settings, the result rows and the sender fields, as the window opens.
void T_PostSrv::takeProject(int listColumns)
{
    const tAccountObj& account = accountInUse(ProjectIniInfo);
    m_content.subject = ProjectIniInfo.Subject;
    // Uses m_emailColumn and m_list, set in the constructor's initializer list; it does nothing
    // when there is no list.
    refreshResultGrid();
    eName->setText(account.Name);
    eEMail->setText(account.ReturnAddress);
    eDomain->setText(account.MailDomain);
    m_content.plainBody = ReadPlainBody();
    const std::optional<QString> html = ReadHtmlBody();
    // HTML is sent only when the project asks for it and an HTML body could be read.
    m_content.htmlOn = ProjectIniInfo.Html && html.has_value();
    m_content.htmlBody = m_content.htmlOn ? *html : QString();
    const int column = ProjectIniInfo.ColumnA;
    // ColumnA counts from 1 and 0 or out of range means no attachment column. Example: ColumnA 3
    // with 5 list columns gives index 2.
    m_content.attachColumn = column >= 1 && column <= listColumns ? column - 1 : -1;
    cbIspD->setChecked(ProjectIniInfo.ExternalSmtp);
    cbLog->setChecked(ProjectIniInfo.CreateLog);
}

void T_PostSrv::connectPaths()
{
    connect(&m_relay, &RelaySending::statusChanged, this, &T_PostSrv::UpdateStatusBar);
    connect(&m_relay, &RelaySending::logLine, this, &T_PostSrv::writeLog);
    connect(&m_relay, &RelaySending::finished, this, &T_PostSrv::Srv1Finished);
    connect(&m_external, &ExternalSending::statusChanged, this, &T_PostSrv::UpdateStatusBar);
    connect(&m_external, &ExternalSending::logLine, this, &T_PostSrv::writeLog);
    connect(&m_external, &ExternalSending::loginStarted, this,
            [this] { m_panels[kSchedulePanel]->setText(msl->text(textVerification)); });
    // Queued: the login's error arrives inside the POP3 client's own event.
    connect(
        &m_external, &ExternalSending::loginFailed, this,
        [this](const QString& text) { messageBox(this, text, msl->text(textInfo), MB_OK | MB_ICONINFORMATION); },
        Qt::QueuedConnection);
    connect(&m_external, &ExternalSending::seriesPauseDue, this, &T_PostSrv::armSeriesPause);
    connect(&m_external, &ExternalSending::runEnded, this, &T_PostSrv::externalRunEnded);
}

// ---- widgets

void T_PostSrv::buildWidgets()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSenderFields());
    layout->addWidget(buildButtons());
    sgR = new StringGridView(this);
    sgR->setObjectName(QStringLiteral("sgR"));
    sgR->setRowSelect(true);
    sgR->setGrid(&m_run.results);
    sgR->setItemDelegate(new SendStatusDelegate(sgR));
    // The comment column is passed apart from the four fitted columns.
    sgR->setFittedColumns({colEmail, colState, colResult, colCode}, colComment);
    keepLinesVisible(sgR);
    layout->addWidget(sgR, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < kStatusPanels; ++i) {
        m_panels << new QLabel(StatusBar1);
        StatusBar1->addWidget(m_panels.last(), i == kStatusPanels - 1 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);
    buildStatusMenu();
}

QWidget* T_PostSrv::buildSenderFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    eName = makeEdit(box, "eName");
    eEMail = makeEdit(box, "eEMail");
    eDomain = makeEdit(box, "eDomain");
    DNSEdit = makeEdit(box, "DNSEdit");
    NumConnect = newSpinBox(box, "NumConnect", 1, 9999);
    eTimeOut = newSpinBox(box, "eTimeOut", 1, 32767);
    GetDnsButton = makeToolButton(box, "GetDnsButton", tr("Get DNS"));
    for (QLineEdit* edit : {eName, eEMail, eDomain})
        setWidthInCharacters(edit, 36);
    setWidthInCharacters(DNSEdit, 24);
    grid->setColumnStretch(2, 1);   // the room the window has beyond the fields stays empty
    const auto row = [&](int at, const QString& caption, QWidget* field) {
        grid->addWidget(makeFieldLabel(field, caption), at, 0);
        grid->addWidget(field, at, 1, Qt::AlignLeft);
    };
    row(0, tr("Sender name"), eName);
    row(1, tr("Sender e-mail"), eEMail);
    row(2, tr("Domain"), eDomain);
    grid->addWidget(makeFieldLabel(DNSEdit, tr("DNS server")), 3, 0);
    auto* dns = new QHBoxLayout;
    dns->addWidget(DNSEdit);
    dns->addWidget(GetDnsButton);
    dns->addStretch();
    grid->addLayout(dns, 3, 1);
    row(4, tr("Connections"), NumConnect);
    row(5, tr("Time-out (seconds)"), eTimeOut);
    cbIspD = new QCheckBox(tr("Send mail through external smtp mail server only (through ISP)"), box);
    cbIspD->setObjectName(QStringLiteral("cbIspD"));
    cbIsp = new QCheckBox(tr("Automatically send undelivered messages through ISP server"), box);
    cbIsp->setObjectName(QStringLiteral("cbIsp"));
    cbLog = new QCheckBox(tr("Create log file"), box);
    cbLog->setObjectName(QStringLiteral("cbLog"));
    grid->addWidget(cbIspD, 6, 0, 1, 3);
    grid->addWidget(cbIsp, 7, 0, 1, 3);
    grid->addWidget(cbLog, 8, 0, 1, 3);
    connect(cbIspD, &QCheckBox::clicked, this, &T_PostSrv::cbIspDClick);
    connect(cbLog, &QCheckBox::clicked, this, &T_PostSrv::cbLogClick);
    connect(GetDnsButton, &QToolButton::clicked, this, &T_PostSrv::GetDnsButtonClick);
    return box;
}

QWidget* T_PostSrv::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    StartButton = makeToolButton(bar, "StartButton", tr("Start"));
    ResumeButton = makeToolButton(bar, "ResumeButton", tr("Resume"));
    StopButton = makeToolButton(bar, "StopButton", tr("Stop"));
    SpeedButton2 = makeToolButton(bar, "SpeedButton2", tr("Save As"));
    sbDel = makeToolButton(bar, "sbDel", tr("Delete from list"));
    sbSchedule = makeToolButton(bar, "sbSchedule", tr("Schedule"));
    sbLog = makeToolButton(bar, "sbLog", tr("View log file"));
    ExplorerButton1 = makeExplorerButton(bar, "ExplorerButton1", tr("Close"), "close");
    for (QToolButton* button : {StartButton, ResumeButton, StopButton, SpeedButton2, sbDel, sbSchedule, sbLog})
        row->addWidget(button);
    row->addStretch(1);
    row->addWidget(ExplorerButton1);
    connect(StartButton, &QToolButton::clicked, this, [this] { StartButtonClick(false); });
    // Start and Resume share one handler; only the resume flag differs.
    connect(ResumeButton, &QToolButton::clicked, this, [this] { StartButtonClick(true); });
    connect(StopButton, &QToolButton::clicked, this, &T_PostSrv::StopButtonClick);
    connect(sbLog, &QToolButton::clicked, this, &T_PostSrv::sbLogClick);
    connect(ExplorerButton1, &QAbstractButton::clicked, this, &T_PostSrv::ExplorerButton5Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &T_PostSrv::SpeedButton2Click);
    connect(sbDel, &QToolButton::clicked, this, &T_PostSrv::sbDelClick);
    connect(sbSchedule, &QToolButton::clicked, this, &T_PostSrv::sbScheduleClick);
    return bar;
}

// Save As: the save dialog chooses the rows and the form; the lines are written here.
void T_PostSrv::SpeedButton2Click()
{
    ToolRequest request;
    request.parent = this;
    if (!runTool(ToolSaveResults, request))
        return;
    // With no list an empty grid is passed, so the result rows are still written.
    const StringGrid noList;
    const StringGrid& list = m_list.grid() ? *m_list.grid() : noList;
    const QStringList lines = resultFileLines(request.resultChoice, m_run.results, list, ProjectIniInfo.SectionSymbol);
    QString error;
    if (!writeTextLines(request.resultFileName, lines, &error))
        messageBox(this, request.resultFileName + QStringLiteral(" : ") + error, msl->text(textAttention),
                   MB_OK | MB_ICONWARNING);
}

// Delete from list: the chosen rows leave the result grid and the list together, so each list row keeps its
// result. Results made from an older state of the list are not trusted to pair with it.
void T_PostSrv::sbDelClick()
{
    // The rows must not move while a path may write results into them.
    if (m_sending)
        return;
    ToolRequest request;
    request.parent = this;
    if (!runTool(ToolDeleteFromList, request))
        return;
    StringGrid* list = m_list.grid();
    // When the rows no longer pair, nothing is removed.
    if (!list || !rowsPaired(m_run.results, *list, m_emailColumn)) {
        messageBox(this, msl->text(textListNotPaired), msl->text(textAttention), MB_OK | MB_ICONWARNING);
        return;
    }
    // When the list had already changed before the removal, its changed flag stays, so the next
    // run still rebuilds the result grid.
    const bool listChangedBefore = m_list.changed();
    removeResultRows(m_run.results, *list, request.resultChoice, request.resultCodes);
    m_run.recount();
    if (!listChangedBefore)
        m_list.reset();   // the results still pair with the list: no rebuild before the next run
    UpdateStatusBar();
    // Marks the project editor's "cbModi" box, so the shortened list is seen as a change there.
    if (QWidget* editor = WindowHost::findChildOfClass(projectEditorClassName))
        if (auto* modified = editor->findChild<QCheckBox*>(QStringLiteral("cbModi")))
            modified->setChecked(true);
    WindowMessage::post(WindowHost::mainWindow(), WM_LISTCHANGED);
}

void T_PostSrv::buildStatusMenu()
{
    auto* puStatus = new QMenu(this);
    puStatus->setObjectName(QStringLiteral("puStatus"));
    puStatus->addAction(tr("Status Ok"), this, [this] { setRowStatusFromMenu(rowGood); });
    puStatus->addAction(tr("Status No"), this, [this] { setRowStatusFromMenu(rowBad); });
    sgR->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgR, &QWidget::customContextMenuRequested, puStatus,
            [this, puStatus](const QPoint& at) { puStatus->popup(sgR->viewport()->mapToGlobal(at)); });
}

void T_PostSrv::setRowStatusFromMenu(int status)
{
    const int row = sgR->currentRow();
    // The title row, a row outside the grid and a row under way are refused, so a result that
    // arrives later is still counted from rowSending.
    if (row < 1 || row >= m_run.results.rowCount() || m_run.results.rowStatus(row) == rowSending)
        return;
    // The counters move before the status is written, because countChange needs the old status.
    // Re-marking a row with its own status takes one off a counter and adds one back, leaving it
    // unchanged.
    m_run.countChange(m_run.results.rowStatus(row), status);
    m_run.results.setRowStatus(row, status);
    UpdateStatusBar();
}

void T_PostSrv::FormShow()
{
    NumConnect->setValue(ProjectIniInfo.NumberConnect);
    DNSEdit->setText(ProjectIniInfo.DnsIP);
    eTimeOut->setValue(ProjectIniInfo.TimeOut);
}

// ---- handlers

bool T_PostSrv::event(QEvent* event)
{
    // Every window message is taken here and none reaches QWidget::event; the two sending messages
    // are handed on to the external path.
    if (const WindowMessage* message = WindowMessage::from(event)) {
        if (message->msg == WM_REFRESHSEND)
            FormActivate();
        else if (message->msg == WM_SENDNEXTMESSAGE || message->msg == WM_POP3LOGIN)
            WindowMessage::send(&m_external, message->msg);
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void T_PostSrv::FormActivate()
{
    // During a run the rows stay as they are; a changed list is taken up by the next StartSending.
    if (!m_sending) {
        cbIspD->setChecked(ProjectIniInfo.ExternalSmtp);
        cbIspDClick();
        if (m_list.changed()) {
            refreshResultGrid();
            UpdateStatusBar();
        }
    }
    WindowMessage::post(WindowHost::mainWindow(), WM_UPDATEMENUS);
}

void T_PostSrv::cbIspDClick()
{
    // Each call, from the constructor and on activation too, writes the choice back into
    // ProjectIniInfo.
    ProjectIniInfo.ExternalSmtp = cbIspD->isChecked();
    const bool relay = !cbIspD->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{DNSEdit, NumConnect, cbIsp, GetDnsButton})
        control->setEnabled(relay);
}

void T_PostSrv::cbLogClick()
{
    ProjectIniInfo.CreateLog = cbLog->isChecked();
    sbLog->setEnabled(cbLog->isChecked());
}

void T_PostSrv::GetDnsButtonClick()
{
    // This button can only be used while no run is going and the relay path is chosen, when all
    // three buttons are on, so turning them back on afterwards restores their state.
    for (QToolButton* button : {GetDnsButton, StartButton, ResumeButton})
        button->setEnabled(false);
    DNSEdit->setText(GetDnsServerAddress());
    for (QToolButton* button : {GetDnsButton, StartButton, ResumeButton})
        button->setEnabled(true);
}

void T_PostSrv::sbLogClick()
{
    ShowLog(ProjectIniInfo.LogFile, msl->text(textOk), msl->text(textNo));
}

void T_PostSrv::sbScheduleClick()
{
    if (scheduleButtonClick(m_check, m_pause))
        UpdateStatusBar();
}

void T_PostSrv::TimerSchTimer()
{
    switch (m_check.onTimeout(TaskObj)) {
    case ScheduleTick::CountingDown:
        m_panels[kSchedulePanel]->setText(m_check.countdownText(msl->text(textScheduleMailing)));
        return;
    case ScheduleTick::CountdownOver:
        m_panels[kSchedulePanel]->setText(msl->text(textScheduleMailing));
        return;
    // A scheduled start is a resume and goes around StartButtonClick, so rows already done are not
    // sent again and the series counters and TaskObj.Enabled keep their values.
    case ScheduleTick::StartRun:
        StartSending(true);
        return;
    case ScheduleTick::Waiting:
    case ScheduleTick::Off:
        return;
    }
}

void T_PostSrv::writeLog(const QString& text)
{
    // The box is read for each line, so unchecking it during a run stops the lines that follow.
    if (cbLog->isChecked())
        m_log.WriteSendLog(text);
}

// Posted: the line was written from inside a sender's event, which must return before a modal box runs
// the event loop.
void T_PostSrv::reportLogFailure(const QString& text)
{
    // The text is captured by value, since the caller's string may be gone when the box opens.
    QTimer::singleShot(0, this, [this, text] {
        messageBox(this, text, msl->text(textAttention), MB_OK | MB_ICONWARNING);
    });
}

void T_PostSrv::UpdateStatusBar()
{
    const auto panel = [this](int index, int number) {
        return msl->text(index) + QStringLiteral(": ") + QString::number(number);
    };
    // The elapsed panel is written only once a run has started, since m_startTick is set in
    // StartSending.
    if (m_startTick > 0) {
        const qint64 seconds = (Clock::instance().tickCount() - m_startTick) / 1000;
        // The time wraps after a day. Example: 90061 seconds becomes 3661 seconds, shown as
        // 01:01:01.
        m_panels[0]->setText(msl->text(textElapsed) + QStringLiteral(": ")
                             + QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss")));
    }
    m_panels[1]->setText(panel(textTotal, m_run.totalRows()));
    // The rows still to send, before a run, during it and after a Stop: the four counters add up to the total.
    m_panels[2]->setText(panel(textWaiting, m_run.rowsToSend()));
    m_panels[3]->setText(panel(textGood, m_run.Good));
    m_panels[4]->setText(panel(textBad, m_run.Bad));
    m_panels[5]->setText(panel(textUnknownCount, m_run.Unknown));
    // The series pause text takes the panel before the schedule text.
    if (TaskObj.state == taskSeriesPause)
        m_panels[kSchedulePanel]->setText(msl->text(textWaitingForInterval));
    else
        m_panels[kSchedulePanel]->setText(TaskObj.Enabled ? msl->text(textScheduleMailing) : QString());
}

void T_PostSrv::EnableSendControls(int kind, bool on)
{
    for (QLineEdit* edit : {eName, eEMail, eDomain})
        setEditEnabled(edit, on);
    cbIspD->setEnabled(on);
    // Kind 0 covers the controls both paths use; turning them back on calls cbIspDClick again,
    // which sets the relay-only controls to match the chosen path.
    if (kind == 0 && on)
        cbIspDClick();
    // Kind 1 adds the DNS edit and the re-send box, which only the relay path uses.
    if (kind == 1) {
        setEditEnabled(DNSEdit, on);
        cbIsp->setEnabled(on);
    }
    for (QToolButton* button : {GetDnsButton, StartButton, ResumeButton, sbDel, sbSchedule})
        button->setEnabled(on);
    // Stop is always the opposite of the other buttons.
    StopButton->setEnabled(!on);
}

// The result rows are made anew from the list when the list changed since they were filled, so a row's
// result never stands beside another row's data; the run then merges from a copy taken here.
void T_PostSrv::refreshResultGrid()
{
    if (StringGrid* list = m_list.grid()) {
        // msl->items() gives the current language's texts; its first five become the column
        // titles.
        fillResultGrid(m_run.results, *list, m_emailColumn, msl->items());
        m_run.recount();
        // m_content keeps its own copy of the list, which the run merges from, so later edits of
        // the list do not reach a run under way.
        m_content.setList(*list, m_columnTitles);
        m_list.reset();
    }
}

// ---- a run

void T_PostSrv::StartButtonClick(bool resume)
{
    // A manual start also begins the series anew by clearing its counters; TimerSchTimer and
    // TimerSerTimer call StartSending directly and keep them.
    TaskObj.Enabled = false;   // in memory only: the saved task keeps its value
    m_run.series.SentInPart = 0;
    m_run.series.NextStartRow = 0;
    StartSending(resume);
}

void T_PostSrv::StartSending(bool resume)
{
    // A second start while a run is going is ignored.
    if (m_sending)
        return;
    if (m_list.changed())
        refreshResultGrid();
    // This is the empty-list shape totalRows counts as none.
    if (m_run.results.rowCount() == 2 && m_run.results.cell(colEmail, 1).isEmpty()) {
        messageBox(this, msl->text(textFillList), QApplication::applicationName(), MB_OK | MB_ICONERROR);
        return;
    }
    // The run takes the texts in the current language, since the grid's result texts are written
    // from m_run.texts.
    m_run.texts = msl->items();
    m_run.StopFlag = false;
    m_startTick = Clock::instance().tickCount();
    m_run.Waiting = 0;
    TaskObj.state = taskIdle;
    if (!resume)
        resetAllResultRows(m_run.results);
    // A resume counts the rows as they stand (the user may have re-marked some); each path counts them
    // again once it has prepared the rows it sends.
    m_run.recount();
    UpdateStatusBar();
    if (cbIspD->isChecked())
        startExternal(resume);
    else
        startRelay(resume);
}

void T_PostSrv::startExternal(bool resume)
{
    m_sending = true;
    EnableSendControls(0, false);
    const int startRow = sendingStartRow(resume, m_run.series, sgR->currentRow(), m_run.results.rowCount());
    prepareExternalRows(m_run.results, startRow, resume, ProjectIniInfo.Codes);
    m_run.recount();
    // nextExternalRow moves to the next row before it reads one. Example: startRow 1 sets
    // CurrentRow 0, so row 1 is the first row handed over.
    m_run.CurrentRow = startRow - 1;
    prepareExternal();
    m_content.images = {ProjectIniInfo.PathPro, ProjectIniInfo.BaseUrl, eDomain->text()};
    m_external.start(ProjectIniInfo.Pop3Identify);
}

// What the user's server path takes from the window and the settings for a run or a re-send.
void T_PostSrv::prepareExternal()
{
    m_external.setAccount(accountInUse(ProjectIniInfo));
    m_external.setSenderName(eName->text());
    m_external.setTimeOutSeconds(eTimeOut->value());
    m_external.setAttachments(ProjectAttachments);
}

RelaySending::Sender T_PostSrv::relaySender() const
{
    RelaySending::Sender sender;
    sender.name = eName->text();
    sender.email = eEMail->text();
    sender.mailDomain = eDomain->text();
    sender.dns = DNSEdit->text();
    sender.charset = CharsetPart(ProjectIniInfo.CharSet);
    // An empty signon stands for the default HELO.
    sender.signon = ProjectIniInfo.DefaultHelo ? QString() : ProjectIniInfo.TextHelo;
    sender.connections = NumConnect->value();
    sender.timeOutSeconds = eTimeOut->value();
    sender.attachments = projectAttachmentFiles(ProjectAttachments).items;
    return sender;
}

void T_PostSrv::startRelay(bool resume)
{
    // A relay still busy from an earlier run leaves this start without effect.
    if (m_relay.busy())
        return;
    m_sending = true;
    EnableSendControls(1, false);
    m_content.images = {ProjectIniInfo.PathPro, ProjectIniInfo.BaseUrl, eDomain->text()};
    const int startRow = sendingStartRow(resume, m_run.series, sgR->currentRow(), m_run.results.rowCount());
    switch (m_relay.start(relaySender(), startRow, resume, ProjectIniInfo.Codes)) {
    case RelaySending::Start::Started:
        return;
    case RelaySending::Start::NothingQueued:
        // With nothing queued the end-of-run choice is still made, so a series part or a re-send
        // can follow as after a run.
        return Srv1Finished();
    case RelaySending::Start::Failed:
        // Nothing was sent: no finished run to record and no series part to follow.
        writeLog(m_relay.errorText());
        m_sending = false;
        EnableSendControls(1, true);
        messageBox(this, m_relay.errorText(), msl->text(textAttention), MB_OK | MB_ICONWARNING);
        return;
    }
}

void T_PostSrv::Srv1Finished()
{
    UpdateStatusBar();
    // A Stop always ends the run: neither a series part nor a re-send follows it.
    const RelayRunEnd next = m_run.StopFlag ? RelayRunEnd::Finish
                                            : relayRunEnd(m_run.results, m_run.series, cbIsp->isChecked(),
                                                          ProjectIniInfo.Codes);
    switch (next) {
    case RelayRunEnd::ContinueSeries:
        return armSeriesPause();
    case RelayRunEnd::ResendThroughServer:
        // The relay controls stay off during the re-send; externalRunEnded turns them back on when
        // m_resending is set.
        m_resending = true;
        EnableSendControls(0, false);
        prepareExternal();
        m_external.resend();
        return;
    case RelayRunEnd::Finish:
        return endRelayRun();
    }
}

void T_PostSrv::endRelayRun()
{
    m_sending = false;
    EnableSendControls(1, true);
    markTaskRun();
    UpdateStatusBar();
    // The log's run end is written only when logging is on.
    if (cbLog->isChecked())
        m_log.endRun();
    tellUtf8Fallback();
}

// Once per run: the user chose a charset that could not carry every message.
void T_PostSrv::tellUtf8Fallback()
{
    // The flag is cleared as it is read, so the message shows once per run.
    if (std::exchange(m_run.utf8Fallback, false))
        messageBox(this, msl->text(textSentInUtf8), msl->text(textInfo), MB_OK | MB_ICONINFORMATION);
}

// A run made while the task is enabled is recorded as one of its runs.
void T_PostSrv::markTaskRun()
{
    // A running series pause ends here even when the task is off.
    m_pause.stop();
    if (!TaskObj.Enabled)
        return;
    m_check.stop();
    QString error;
    if (!TaskObj.MarkRun(&error))
        messageBox(this, error, msl->text(textAttention), MB_OK | MB_ICONWARNING);
}

void T_PostSrv::externalRunEnded(ExternalSending::RunEnd end)
{
    if (end == ExternalSending::RunEnd::Aborted)
        messageBox(this, msl->text(textAborted), windowTitle(), MB_OK | MB_ICONINFORMATION);
    // Only a completed run closes the log's run and counts as a task run; an aborted or other end
    // does not.
    if (end == ExternalSending::RunEnd::Completed && cbLog->isChecked())
        m_log.endRun();
    m_sending = false;
    EnableSendControls(0, true);
    // After a re-send through the user's server the relay controls return too.
    if (std::exchange(m_resending, false))
        EnableSendControls(1, true);
    if (end == ExternalSending::RunEnd::Completed)
        markTaskRun();
    m_pause.stop();
    UpdateStatusBar();
    tellUtf8Fallback();
}

// ---- the series pause

void T_PostSrv::armSeriesPause()
{
    // The task state is set before the panels are drawn, so the status bar shows the waiting text.
    TaskObj.SetSeriesPause();
    m_pause.start(m_run.series.pauseMilliseconds());
    UpdateStatusBar();
}

void T_PostSrv::TimerSerTimer()
{
    if (!m_pause.onTimeout())
        return;
    // m_sending is cleared so StartSending's guard lets the next part start; the resume then
    // starts at the series' NextStartRow.
    m_sending = false;
    m_run.series.SentInPart = 0;
    StartSending(true);
}

void T_PostSrv::StopButtonClick()
{
    m_run.StopFlag = true;
    if (m_relay.busy())
        m_relay.abort();
    m_external.stop();
    // The loop runs other handlers: the window may be closed and freed inside it.
    const QPointer<T_PostSrv> alive(this);
    // Waits in rounds of up to 50 ms while either path is busy, and leaves the loop if the window
    // is hidden or freed.
    while (alive && isVisible() && (m_relay.busy() || m_external.busy()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!alive)
        return;
    TaskObj.Enabled = false;
    m_check.stop();
    m_pause.stop();
    // During a series pause no run is active, so no path's end will turn the controls back on; it
    // is done here.
    if (m_run.series.on() && TaskObj.state == taskSeriesPause) {
        TaskObj.state = taskIdle;
        m_sending = false;
        EnableSendControls(0, true);
        EnableSendControls(1, true);
        UpdateStatusBar();
    }
}

// ---- closing

void T_PostSrv::ExplorerButton5Click()
{
    // Hosted in an MDI frame, the frame is closed so the frame goes with the window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool T_PostSrv::FormCloseQuery()
{
    if (m_relay.busy())
        m_relay.abort();
    ProjectIniInfo.NumberConnect = NumConnect->value();
    // The texts are cut to shortStringLength before they are stored.
    accountInUse(ProjectIniInfo).MailDomain = eDomain->text().left(shortStringLength);
    ProjectIniInfo.DnsIP = DNSEdit->text().left(shortStringLength);
    ProjectIniInfo.TimeOut = eTimeOut->value();
    return true;
}

void T_PostSrv::closeEvent(QCloseEvent* event)
{
    // A close that only asks whether closing is allowed is accepted without saving the fields.
    if (isCloseQueryOnly(event)) {
        event->accept();
        return;
    }
    // FormCloseQuery always accepts, so the fields are saved on every real close.
    event->setAccepted(FormCloseQuery());
    if (event->isAccepted())
        endProgramAfterToolWindow();
}

T_PostSrv* ShowSendWindow(StringGrid* listGrid, const QStringList& columnTitles)
{
    QMdiArea* area = WindowHost::mdiArea();
    if (area) {
        // An open sending window is brought forward and returned; the arguments of this call are
        // not used for it.
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (auto* window = qobject_cast<T_PostSrv*>(sub->widget())) {
                area->setActiveSubWindow(sub);
                return window;
            }
        }
    }
    // Without a list or with an e-mail column outside it, no window opens.
    if (!listGrid || ProjectIniInfo.Column < 0 || ProjectIniInfo.Column >= listGrid->columnCount()) {
        ShowMessageBox(sendingWindowTexts().value(textDefineEmailColumn), sendingWindowTexts().value(textInfo),
                       MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    auto* window = new T_PostSrv(listGrid, columnTitles);
    // The window frees itself when closed, so callers must not keep the returned pointer past
    // that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (area)
        area->addSubWindow(window)->show();
    else
        window->show();
    return window;
}
