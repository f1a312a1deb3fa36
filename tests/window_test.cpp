// The window on Qt's offscreen platform: a run is started with real mouse clicks,
// and what a person would do during a run is queued to happen at its reports.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>

#include "recording_boxes.h"
#include "ui/Unit1.h"
#include "ui/app_title.h"
#include "ui/application.h"

namespace {

// Runs `action` at the first report of the next run (timers fire when it dispatches).
void atNextReport(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Sends a real press and release through QTest, so the button reacts as it would to a person. The
// tests rely on a click on Rechne returning only after the run it starts has ended, which is why
// they can check results on the very next line.
void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Reads the CPU time this process has used, so time spent asleep waiting for events does not
// count. For example, tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Calls `answer` with the first modal message box that opens.
void whenBoxOpens(std::function<void(QMessageBox*)> answer) {
  // A box's exec() blocks whoever opened it, so polling is needed to reach it. This timer has no
  // parent and still fires inside the box's own event loop.
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
    // Any other widget, or none, casts to null, and polling simply goes on until a message box is
    // the active modal widget.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // The timer is stopped before `answer` runs, so the same box is answered only once.
      // deleteLater defers the deletion because this lambda belongs to the timer and is still
      // running.
      poll->stop();
      poll->deleteLater();
      answer(box);
    }
  });
  poll->start();
}

}  // namespace

// Each private slot is one test, and QTest calls init() before it and cleanup() after it. So every
// test gets a fresh window and fresh recorders.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The fixed clock returns 1000 on every call, so every run's elapsed time is zero unless a test
  // sets its own clock.
  void init() {
    form = new TForm1;
    Form1 = form;
    form->setClock([] { return 1000; });
    form->show();
    // Clicks and focus changes only reach the window once it is exposed on the offscreen platform.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // While these recorders exist, messages and errors are collected in lists instead of opening
    // boxes.
    boxes = new RecordingBoxes;
  }
  // The recorders go first, then the window. Form1 is cleared so no later test sees a deleted
  // window. Deleting a null `boxes` after useRealBoxes() does nothing.
  void cleanup() {
    delete boxes;
    delete form;
    Form1 = nullptr;
  }

  void startsWithTheDesignedWindow() {
    QCOMPARE(form->windowTitle(), QString("Die gelvante Reihe"));
    QCOMPARE(form->frameGeometry().topLeft(), QPoint(48, 148));
    QCOMPARE(form->frameGeometry().size(), QSize(684, 375));
    QCOMPARE(form->Ea->text(), QString("40"));
    for (auto* box : {form->En, form->Es, form->Eungefaehr, form->EZeit})
      QVERIFY(box->text().isEmpty());
    QCOMPARE(form->Label1->text(), QString("Wann wird s = 1 + 1/2 +1/3 + ... +1/n größer als a?"));
    QCOMPARE(form->Label6->text(), QString("für ungefähr n="));
    QCOMPARE(form->Label2->text(), QString("a= "));
    QCOMPARE(form->Ea->geometry(), QRect(240, 128, 121, 32));
    QCOMPARE(form->Eungefaehr->geometry(), QRect(144, 280, 329, 32));
    QCOMPARE(form->Button1->geometry(), QRect(216, 176, 75, 25));
    QCOMPARE(form->Button1->text(), QString("Rechne"));
    QCOMPARE(form->Button2->text(), QString("Stop"));
    QVERIFY(form->Label5->font().bold());
    QVERIFY(form->Label5->font().underline());
    QCOMPARE(form->Label5->font().pixelSize(), 24);
    QCOMPARE(form->Ea->font().pixelSize(), 19);
    // With no default button, Enter in an edit box cannot trigger Rechne; the Enter test below
    // depends on this.
    QVERIFY(!form->Button1->isDefault() && !form->Button1->autoDefault());
    QVERIFY(!form->Button2->isDefault() && !form->Button2->autoDefault());
    QVERIFY(!form->windowIcon().isNull());
  }

  void tabMovesThroughTheDesignedOrder() {
    form->activateWindow();
    form->Ea->setFocus();
    QList<QWidget*> seen;
    // The focused widget is recorded before each Tab, so seven presses give seven entries,
    // starting with Ea.
    for (int i = 0; i < 7; ++i) {
      seen << QApplication::focusWidget();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QList<QWidget*> expected{form->Ea,      form->Button1,    form->Es,   form->En,
                             form->Button2, form->Eungefaehr, form->EZeit};
    QCOMPARE(seen, expected);
  }

  // With a = 1, the sum 1 + 1/2 = 1.5 exceeds 1 at n = 2. Text typed into En is overwritten, and
  // the zero elapsed time from the fixed clock shows as two spaces.
  void runOfOneEndsInFertig() {
    form->Ea->setText("1");
    form->En->setText("typed by the user");
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    QCOMPARE(form->En->text(), QString("   2"));
    QCOMPARE(form->Es->text(), QString("1.5"));
    QCOMPARE(form->Eungefaehr->text(), QString("   2"));
    QCOMPARE(form->EZeit->text(), QString("  "));
    QVERIFY(!form->runActive());
  }

  void rejectedInputLeavesTheBoxes() {
    // A trailing space makes the input invalid. The run is refused and no result box is touched.
    form->Ea->setText("40 ");
    form->En->setText("n");
    form->Eungefaehr->setText("u");
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Gib eine Zahl a > 0 ein!"});
    QCOMPARE(form->En->text(), QString("n"));
    QCOMPARE(form->Eungefaehr->text(), QString("u"));
    QVERIFY(form->Es->text().isEmpty());
  }

  void enterInTheInputBoxStartsNothingSpaceOnRechneDoes() {
    form->Ea->setText("1");
    form->activateWindow();
    form->Ea->setFocus();
    // Neither key starts a run, because no button is a default button.
    QTest::keyClick(form->Ea, Qt::Key_Return);
    QTest::keyClick(form->Ea, Qt::Key_Enter);
    QVERIFY(boxes->messages.isEmpty());
    form->Button1->setFocus();
    QTest::keyClick(form->Button1, Qt::Key_Space);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
  }

  void stopEndsARunAtAReport() {
    form->Ea->setText("40");
    // Stop is queued for the first report, so the run ends there with no box. The shown n is a
    // whole number of millions.
    atNextReport([this] { click(form->Button2); });
    click(form->Button1);
    QVERIFY(boxes->messages.isEmpty());
    QVERIFY(!form->runActive());
    QVERIFY(form->En->text().endsWith(" 000 000"));
    // Stop with no run does nothing visible; the next run starts normally.
    click(form->Button2);
    // 1 + 1/2 + 1/3 + 1/4 is about 2.08, which first exceeds 2 at n = 4.
    form->Ea->setText("2");
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    QCOMPARE(form->Eungefaehr->text(), QString("   4"));
  }

  void rechneDuringARunStartsNoSecondRun() {
    form->Ea->setText("40");
    atNextReport([this] {
      // If the second click started a nested run, "Fertig" would be recorded at once, and the
      // empty message list would fail.
      form->Ea->setText("1");  // a nested run of a = 1 would end in "Fertig" at once
      click(form->Button1);
      atNextReport([this] { click(form->Button2); });
    });
    click(form->Button1);
    QVERIFY(boxes->messages.isEmpty());
    QVERIFY(form->En->text().endsWith(" 000 000"));
  }

  void overflowShowsTheErrorBoxAndTheNextRunWorks() {
    // The error comes after the first million terms. Es then holds H(10^6), about 14.39, and
    // Eungefaehr keeps its old text.
    form->Ea->setText("11358");
    form->Eungefaehr->setText("before");
    click(form->Button1);
    QCOMPARE(boxes->errors, QStringList{"Gleitkommaüberlauf."});
    QCOMPARE(form->En->text(), QString(" 1 000 000"));
    QCOMPARE(form->Es->text(), QString("14.3927267228648"));
    QCOMPARE(form->Eungefaehr->text(), QString("before"));
    QVERIFY(!form->runActive());
    form->Ea->setText("1");
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    QCOMPARE(form->Eungefaehr->text(), QString("   2"));
  }

  void decimalSeparatorFollowsTheLocale() {
    // The decimal separator in Es comes from the form's locale, and it is read again on each run.
    form->setLocale(QLocale(QLocale::German, QLocale::Germany));
    form->Ea->setText("1");
    click(form->Button1);
    QCOMPARE(form->Es->text(), QString("1,5"));
    form->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    click(form->Button1);
    QCOMPARE(form->Es->text(), QString("1.5"));
  }

  void closingDuringARunStopsItAndEndsTheProgram() {
    // As in the program: the run starts inside the event loop, and the loop must
    // end once the window is closed (a hang here fails the test by its timeout).
    qApp->setQuitOnLastWindowClosed(true);
    form->Ea->setText("40");
    // Queuing the click makes the run start inside exec(), as it does in the program.
    QTimer::singleShot(0, [this] {
      atNextReport([this] { form->close(); });
      click(form->Button1);
    });
    const int status = qApp->exec();
    qApp->setQuitOnLastWindowClosed(false);
    QCOMPARE(status, 0);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->runActive());
    QVERIFY(boxes->messages.isEmpty() && boxes->errors.isEmpty());
  }

  void frozenRunWaitsWithoutCpuUntilStop() {
    // a = 40 never finishes: n reaches 2^64 within a second, and nothing can
    // change any more. The run must still answer "Stop", and use no CPU meanwhile.
    form->Ea->setText("40");
    double cpuWhileFrozen = -1;
    bool activeWhileFrozen = false;
    // Parenting the timer to the form deletes it together with the window in cleanup().
    auto* poll = new QTimer(form);
    connect(poll, &QTimer::timeout, [&] {
      // That text is 2^64 as the run shows it. Once En reaches it, n no longer changes, so
      // measuring can begin.
      if (form->En->text() != QString("1.84467440737E19")) return;
      poll->stop();
      activeWhileFrozen = form->runActive();
      const double before = cpuSeconds();
      // `before` is copied into the lambda. Capturing the locals by reference is fine, because
      // click() below does not return until Stop ends the run.
      QTimer::singleShot(500, [&, before] {
        cpuWhileFrozen = cpuSeconds() - before;
        click(form->Button2);
      });
    });
    poll->start(20);
    click(form->Button1);
    QVERIFY(activeWhileFrozen);
    // Less than 0.1 s of CPU in 500 ms means the frozen run waits for events instead of spinning.
    QVERIFY2(cpuWhileFrozen >= 0 && cpuWhileFrozen < 0.1,
             qPrintable(QString::number(cpuWhileFrozen)));
    QVERIFY(!form->runActive());
    QCOMPARE(form->Es->text(), QString("34.1211257254267"));
    QVERIFY(boxes->messages.isEmpty() && boxes->errors.isEmpty());
  }

  void closingWhileAMessageBoxIsOpenEndsTheProgramOnceItIsClosed() {
    useRealBoxes();
    qApp->setQuitOnLastWindowClosed(true);
    form->Ea->setText("1");
    whenBoxOpens([this](QMessageBox* box) {
      form->close();
      // Using the box as the context object drops this timer if the box is destroyed first.
      QTimer::singleShot(50, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    });
    QTimer::singleShot(0, [this] { click(form->Button1); });
    const int status = qApp->exec();
    qApp->setQuitOnLastWindowClosed(false);
    QCOMPARE(status, 0);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->runActive());
    QCOMPARE(form->Eungefaehr->text(), QString("   2"));
  }

  void localeChangeDuringARunShowsAtTheNextReport() {
    form->Ea->setText("40");
    QStringList seen;
    // The first reading uses the English decimal point. The second is taken two queued steps after
    // the locale change, once a later report has rewritten Es with the comma.
    atNextReport([&] {
      seen << form->Es->text();
      form->setLocale(QLocale(QLocale::German, QLocale::Germany));
      atNextReport([&] {
        atNextReport([&] {
          seen << form->Es->text();
          click(form->Button2);
        });
      });
    });
    click(form->Button1);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].contains('.'), qPrintable(seen[0]));
    QVERIFY2(seen[1].contains(',') && !seen[1].contains('.'), qPrintable(seen[1]));
  }

  void runAcrossMidnightShowsTheTrueElapsedTime() {
    int calls = 0;
    // Elapsed time wraps past midnight: 2 − 86399 + 86400 = 3 seconds.
    form->setClock([&calls] { return calls++ == 0 ? 86399 : 2; });  // 23:59:59, then 00:00:02
    form->Ea->setText("1");
    click(form->Button1);
    QCOMPARE(form->EZeit->text(), QString("  3"));
  }

  void manyStopsAndRechnesDuringARunLeaveTheWindowWorking() {
    form->Ea->setText("40");
    atNextReport([this] {
      // Rechne during a run starts nothing, repeated Stops do no harm, and Ea is never changed.
      for (int i = 0; i < 3; ++i) click(form->Button1);
      for (int i = 0; i < 5; ++i) click(form->Button2);
      for (int i = 0; i < 3; ++i) click(form->Button1);
    });
    click(form->Button1);
    QVERIFY(!form->runActive());
    QVERIFY(boxes->messages.isEmpty() && boxes->errors.isEmpty());
    QVERIFY(form->En->text().endsWith(" 000 000"));
    QCOMPARE(form->Ea->text(), QString("40"));
    form->Ea->setText("3");
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    // H(10) is about 2.93 and H(11) about 3.02, so a = 3 gives n = 11.
    QCOMPARE(form->Eungefaehr->text(), QString("   11"));
  }

  void titleIsTheExecutableName() {
    // The cases pin the rule: the directory and everything from the first dot are dropped. An
    // all-caps name is recased, a name starting with a dot yields an empty title, and the test
    // binary's own title is "window_tests".
    QCOMPARE(applicationTitleFor("C:/Programme/RECHNER.EXE"), QString("Rechner"));
    QCOMPARE(applicationTitleFor("Reihe.Test.exe"), QString("Reihe"));
    QCOMPARE(applicationTitleFor("/usr/bin/Reihe"), QString("Reihe"));
    QCOMPARE(applicationTitleFor("/usr/bin/gelvante-reihe"), QString("gelvante-reihe"));
    QCOMPARE(applicationTitleFor("/opt/.x"), QString(""));
    QCOMPARE(applicationTitle(), QString("window_tests"));
  }

  void realMessageBoxKeepsTheRunWaitingUntilOk() {
    useRealBoxes();
    form->Ea->setText("1");
    QString caption, text;
    QMessageBox::Icon icon{};
    int buttons = 0;
    bool windowBlocked = false;
    whenBoxOpens([&](QMessageBox* box) {
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      // This holds only if the box is modal while the run is still active, that is, while the run
      // waits on the box.
      windowBlocked = form->runActive() && box->isModal();
      QTest::keyClick(box, Qt::Key_Return);
    });
    click(form->Button1);
    QCOMPARE(caption, applicationTitle());
    QCOMPARE(text, QString("Fertig"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, 1);
    QVERIFY(windowBlocked);
    QVERIFY(!form->runActive());
  }

  void realErrorBoxHasTheStopIcon() {
    useRealBoxes();
    form->Ea->setText("11358");
    QString text;
    QMessageBox::Icon icon{};
    whenBoxOpens([&](QMessageBox* box) {
      text = box->text();
      icon = box->icon();
      // Escape closes the single-button box just as Return would.
      QTest::keyClick(box, Qt::Key_Escape);
    });
    click(form->Button1);
    QCOMPARE(text, QString("Gleitkommaüberlauf."));
    QCOMPARE(icon, QMessageBox::Critical);
  }

 private:
  // The real message boxes for the rest of the test (init() records them again).
  void useRealBoxes() {
    // With the recorders gone, later messages open real QMessageBox dialogs. The pointer is nulled
    // so cleanup() can delete it again without harm.
    delete boxes;
    boxes = nullptr;
  }

  TForm1* form = nullptr;
  RecordingBoxes* boxes = nullptr;
};

int main(int argc, char** argv) {
  Application app(argc, argv);
  // Tests that need the program's quit behaviour switch it on themselves around their own exec().
  app.setQuitOnLastWindowClosed(false);  // each test closes its window
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
