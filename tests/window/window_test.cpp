// The window on Qt's offscreen platform: a run is started with real mouse clicks,
// and what a person would do during a run is queued to happen at its reports.
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <memory>

#include "series/engine/report_points.h"
#include "series/engine/worker_threads.h"
#include "ui/Unit1.h"
#include "ui/app_title.h"
#include "ui/application.h"
#include "ui/long_paste_guard.h"
#include "ui/start_options.h"
#include "window/modal_box_wait.h"
#include "window/recording_boxes.h"

namespace {

// Runs `action` at the first report of the next run (timers fire when it dispatches).
void atNextReport(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The window's position in screen pixels (the offscreen screen starts at 0, 0).
QPoint inScreenPixels(const QWidget* window) {
  return (QPointF(window->frameGeometry().topLeft()) * window->devicePixelRatio()).toPoint();
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A German locale for the C library, as the command line's tests build it.
    QVERIFY(locales.isValid());
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    QVERIFY2(QFile::exists(locales.filePath("de_DE.UTF-8")),
             "localedef could not build de_DE.UTF-8");
  }
  void init() {
    form = new TForm1;
    Form1 = form;
    form->setClock([] { return 1000; });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    boxes = new RecordingBoxes;
  }
  void cleanup() {
    delete boxes;
    setNumberLocale("C.UTF-8", "");
    qunsetenv("LOCPATH");
    delete form;
    Form1 = nullptr;
  }

  // The window as designed: its place and size, texts, fonts, order and names.

  void startsWithTheDesignedWindow() {
    QCOMPARE(form->windowTitle(), QString("Die gelvante Reihe"));
    // Designed in screen pixels; under QT_SCALE_FACTOR the window's own are larger.
    QCOMPARE(inScreenPixels(form), QPoint(48, 148));
    QCOMPARE(form->frameGeometry().size(), QSize(684, 375));
    QCOMPARE(form->Ea->text(), QString("40"));
    for (auto* box : {form->En, form->Es, form->Eungefaehr, form->EZeit})
      QVERIFY(box->text().isEmpty());
    QCOMPARE(form->Label1->text(), QString("Wann wird s = 1 + 1/2 +1/3 + ... +1/n größer als a?"));
    QCOMPARE(form->Label6->text(), QString("für ungefähr n="));
    QCOMPARE(form->Label2->text(), QString("a= "));
    QCOMPARE(form->Button1->text(), QString("Rechne"));
    QCOMPARE(form->Button2->text(), QString("Stop"));
    QVERIFY(form->Label5->font().bold());
    QVERIFY(form->Label5->font().underline());
    QCOMPARE(form->Label5->font().pixelSize(), 24);
    QCOMPARE(form->Ea->font().pixelSize(), 19);
    QVERIFY(!form->Button1->isDefault() && !form->Button1->autoDefault());
    QVERIFY(!form->Button2->isDefault() && !form->Button2->autoDefault());
    QVERIFY(!form->windowIcon().isNull());
  }

  void controlsStandWhereDesigned_data() {
    // Every control of the form, its geometry as the form describes it.
    QTest::addColumn<QRect>("designed");
    QWidget designed;
    Ui::TForm1().setupUi(&designed);
    for (const QWidget* control : designed.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      QTest::newRow(qPrintable(control->objectName())) << control->geometry();
  }
  void controlsStandWhereDesigned() {
    QFETCH(QRect, designed);
    auto* control = form->findChild<QWidget*>(QTest::currentDataTag(), Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    if (qobject_cast<QLabel*>(control)) {
      // A label keeps its place and is as large as its text, whichever font stands in.
      QCOMPARE(control->pos(), designed.topLeft());
      const QSize text = control->sizeHint();
      QVERIFY2(control->width() >= text.width() && control->height() >= text.height(),
               qPrintable(QString("%1x%2").arg(control->width()).arg(control->height())));
    } else {
      QCOMPARE(control->geometry(), designed);
    }
  }

  void tabMovesThroughTheDesignedOrder() {
    form->activateWindow();
    form->Ea->setFocus();
    QList<QWidget*> seen;
    for (int i = 0; i < 7; ++i) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused);
      seen << focused;
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    QList<QWidget*> expected{form->Ea,      form->Button1,    form->Es,   form->En,
                             form->Button2, form->Eungefaehr, form->EZeit};
    QCOMPARE(seen, expected);
  }

  void editBoxesAreNamedByTheirLabels_data() {
    QTest::addColumn<QString>("name");  // the row is the box
    QTest::newRow("Ea") << QString("a=");
    QTest::newRow("En") << QString("n =");
    QTest::newRow("Es") << QString("s =");
    QTest::newRow("Eungefaehr") << QString("für ungefähr n=");
    QTest::newRow("EZeit") << QString("Zeit");
  }
  void editBoxesAreNamedByTheirLabels() {
    QFETCH(QString, name);
    auto* edit = form->findChild<QLineEdit*>(QTest::currentDataTag());
    QVERIFY(edit);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name).trimmed(), name);
  }

  void titleStaysBlackOnAquaUnderADarkPalette() {
    // As a dark desktop theme gives it: the application's palette from the start.
    const QPalette saved = QApplication::palette();
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    QApplication::setPalette(dark);
    const auto restore = qScopeGuard([saved] { QApplication::setPalette(saved); });
    TForm1 darkForm;
    darkForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&darkForm));
    const QImage title = darkForm.Label5->grab().toImage();
    // Black antialiased on aqua mixes to (0, g, g): no red anywhere, and some black.
    int reddest = 0, darkest = 255;
    for (int y = 0; y < title.height(); ++y) {
      for (int x = 0; x < title.width(); ++x) {
        const QColor c = title.pixelColor(x, y);
        reddest = std::max(reddest, c.red());
        darkest = std::min(darkest, c.green());
      }
    }
    QVERIFY2(reddest <= 8, qPrintable(QString::number(reddest)));
    QVERIFY2(darkest <= 32, qPrintable(QString::number(darkest)));
  }

  // The input and a run to its end.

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
    QTest::keyClick(form->Ea, Qt::Key_Return);
    QTest::keyClick(form->Ea, Qt::Key_Enter);
    QVERIFY(boxes->messages.isEmpty());
    form->Button1->setFocus();
    QTest::keyClick(form->Button1, Qt::Key_Space);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
  }

  void pastedTextIsTakenWhole() {
    // Cut at the edit box's default 32 767 characters this would read a = 1.
    const QString pasted = QString(32766, '0') + "15";
    QGuiApplication::clipboard()->setText(pasted);
    form->activateWindow();
    form->Ea->setFocus();
    form->Ea->selectAll();
    QTest::keySequence(form->Ea, QKeySequence::Paste);
    QCOMPARE(form->Ea->text().size(), pasted.size());
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    QCOMPARE(form->En->text(), QString(" 1 835 421"));
    QCOMPARE(form->Eungefaehr->text(), QString(" 1 835 421"));
  }

  void hugePasteIsTakenAsTheParseTakesIt_data() {
    // A megabyte and more: taken whole, the box took a second for each (benchmark
    // BM_PasteIntoPlainLineEdit) and hundreds of MB for five.
    constexpr qsizetype kHuge = qsizetype{1} << 20;
    const QString zeros(kHuge, '0');
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");    // Ea after the paste; empty: cut to the bound
    QTest::addColumn<QString>("message");  // after "Rechne"
    QTest::newRow("zeros, then 15") << zeros + "15"
                                    << "15"
                                    << "Fertig";
    QTest::newRow("spaces, then 15") << QString(kHuge, ' ') + "15"
                                     << "15"
                                     << "Fertig";
    QTest::newRow("hexadecimal") << "$" + zeros + "F"
                                 << "$F"
                                 << "Fertig";
    QTest::newRow("zeros, then x") << zeros + "x"
                                   << "00x"
                                   << "Gib eine Zahl a > 0 ein!";
    QTest::newRow("digits") << QString(kHuge, '1') << ""
                            << "Gib eine Zahl a > 0 ein!";
    QTest::newRow("15, then zeros") << "15" + zeros << ""
                                    << "Gib eine Zahl a > 0 ein!";
  }
  void hugePasteIsTakenAsTheParseTakesIt() {
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QGuiApplication::clipboard()->setText(pasted);
    form->activateWindow();
    form->Ea->setFocus();
    form->Ea->selectAll();
    QTest::keySequence(form->Ea, QKeySequence::Paste);
    if (shown.isEmpty()) {
      QCOMPARE(form->Ea->text().size(), LongPasteGuard::kLongestShownInput);
      QVERIFY(pasted.startsWith(form->Ea->text()));
    } else {
      QCOMPARE(form->Ea->text(), shown);
    }
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{message});
    if (message == "Fertig") QCOMPARE(form->En->text(), QString(" 1 835 421"));
  }

  void hugeTextFromTheMenuOrDroppedIsTakenAsTheParseTakesIt() {
    const QString huge = QString(1 << 20, '0') + "15";
    QGuiApplication::clipboard()->setText(huge);
    form->Ea->setText("1");
    form->Ea->selectAll();
    // The box's context menu, its "Paste".
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form->Ea->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(form->Ea, &menuAsked);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    const auto paste = std::find_if(actions.begin(), actions.end(), [](const QAction* a) {
      return a->text().startsWith("&Paste");
    });
    QVERIFY(paste != actions.end() && (*paste)->isEnabled());
    (*paste)->trigger();
    menu->close();
    QCOMPARE(form->Ea->text(), QString("15"));
    // Dropped onto the box, after its text.
    QMimeData dragged;
    dragged.setText(QString(1 << 20, '7'));
    const QPoint end(form->Ea->width() - 2, 5);
    QDragEnterEvent enter(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->Ea, &enter);
    QDropEvent drop(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->Ea, &drop);
    QCOMPARE(form->Ea->text().size(), LongPasteGuard::kLongestShownInput);
    QVERIFY(form->Ea->text().startsWith("157777"));
  }

  void overflowShowsTheErrorBoxAndTheNextRunWorks() {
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

  void frozenRunEndsWithItsMessage_data() {
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("message");
    QTest::newRow("C") << QByteArray("C.UTF-8") << "."
                       << "s wächst nicht mehr über 34.1211257254267 hinaus, a wird nie erreicht.";
    QTest::newRow("German")
        << QByteArray("de_DE.UTF-8") << ","
        << "s wächst nicht mehr über 34,1211257254267 hinaus, a wird nie erreicht.";
  }
  void frozenRunEndsWithItsMessage() {
    // a = 40 never finishes: computed at once (--fast), n reaches 2^64 within a
    // second, and nothing can change any more. The run says so and ends; "Rechne"
    // then starts a new one.
    QFETCH(QByteArray, lcAll);
    QFETCH(QString, separator);
    QFETCH(QString, message);
    setNumberLocale(lcAll, "");
    form->setPace(series::Pace::FastForward);
    form->Ea->setText("40");
    // Should the run wait on after its message, "Stop" ends it, and the test fails.
    QObject guard;
    bool waitedAfterTheMessage = false;
    boxes->onMessage = [&](const QString&) {
      QTimer::singleShot(2000, &guard, [&] {
        waitedAfterTheMessage = form->runActive();
        if (waitedAfterTheMessage) click(form->Button2);
      });
    };
    click(form->Button1);
    QVERIFY(!waitedAfterTheMessage);
    QVERIFY(!form->runActive());
    QCOMPARE(boxes->messages, QStringList{message});
    QVERIFY(boxes->errors.isEmpty());
    QCOMPARE(form->En->text(), "1" + separator + "84467440737E19");
    QCOMPARE(form->Es->text(), "34" + separator + "1211257254267");
    boxes->onMessage = nullptr;
    form->Ea->setText("1");
    click(form->Button1);
    QCOMPARE(boxes->messages, (QStringList{message, "Fertig"}));
  }

  void runShowsTheWholeSecondsOfItsClock() {
    // Milliseconds of the steady clock: 3.9995 s apart show 3.
    int calls = 0;
    form->setClock([&calls] { return calls++ == 0 ? 5e8 + 0.5 : 5e8 + 4000; });
    form->Ea->setText("1");
    click(form->Button1);
    QCOMPARE(form->EZeit->text(), QString("  3"));
  }

  // The pace: step by step, as the window starts, or at once with --fast.

  void bothPacesEndFifteenAlike_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no option") << QStringList{"Reihe"};
    QTest::newRow("--fast") << QStringList{"Reihe", "--fast"};
  }
  void bothPacesEndFifteenAlike() {
    QFETCH(QStringList, arguments);
    form->setPace(readStartOptions(arguments).pace);
    form->Ea->setText("15");
    QStringList shown;
    QTimer everyDispatch;
    connect(&everyDispatch, &QTimer::timeout, [&] { shown << form->En->text(); });
    everyDispatch.start(0);
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    QCOMPARE(form->En->text(), QString(" 1 835 421"));
    QCOMPARE(form->Es->text(), QString("15.000000378267"));
    QCOMPARE(form->Eungefaehr->text(), QString(" 1 835 421"));
    // Step by step the first report is there at the dispatch that follows it.
    if (readStartOptions(arguments).pace == series::Pace::StepByStep)
      QVERIFY(shown.contains(" 1 000 000"));
  }

  void noOptionShowsEveryReportOfFortyUntilStop() {
    // a = 40 as the window starts: a report each 10^6 terms, every one written,
    // and the run goes on until "Stop": the reports seen keep growing between two
    // looks a while apart, and no message ends the run by itself.
    form->setPace(readStartOptions({"Reihe"}).pace);
    QCOMPARE(form->Ea->text(), QString("40"));
    QStringList shown;
    qsizetype firstLook = -1;
    QElapsedTimer sinceFirstLook;
    QTimer everyDispatch;
    connect(&everyDispatch, &QTimer::timeout, [&] {
      const QString n = form->En->text();
      if (!n.isEmpty() && (shown.isEmpty() || shown.last() != n)) shown << n;
      if (firstLook < 0 && shown.size() >= 3) {
        firstLook = shown.size();
        sinceFirstLook.start();
      }
      if (firstLook >= 0 && sinceFirstLook.hasExpired(300)) click(form->Button2);
    });
    everyDispatch.start(0);
    QObject guard;  // a run that never shows three reports is stopped, and fails
    QTimer::singleShot(20000, &guard, [this] { click(form->Button2); });
    click(form->Button1);
    QVERIFY(boxes->messages.isEmpty());
    QVERIFY(!form->runActive());
    QVERIFY(shown.size() >= 3);
    QCOMPARE(shown.mid(0, 3), (QStringList{" 1 000 000", " 2 000 000", " 3 000 000"}));
    QVERIFY2(shown.size() > firstLook, "no report came after the first look");
    // The boxes show the report at which "Stop" came.
    QCOMPARE(form->En->text(), shown.last());
  }

  // Step by step on threads (every core the process may use, as the window
  // starts): the texts written into the boxes are those of one thread, report by
  // report and box by box.
  void runOnThreadsWritesWhatOneThreadWrites_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("reports");  // the texts of n written, the finish's included
    // 16: the finish is the step into [16, 32); 20: past it, through stretches of 10^7.
    QTest::newRow("16 on 4") << "16" << 4 << 5;
    QTest::newRow("20 on 2") << "20" << 2 << 37;
    QTest::newRow("20 on 8") << "20" << 8 << 37;
  }
  void runOnThreadsWritesWhatOneThreadWrites() {
    QFETCH(QString, a);
    QFETCH(int, threads);
    QFETCH(int, reports);
    QCOMPARE(TForm1().threads(), series::usableCores());
    const auto writesOn = [this, &a](int threads) {
      form->setThreads(threads);
      form->Ea->setText(a);
      for (QLineEdit* box : outputBoxes()) box->clear();
      QStringList writes;
      QObject recorder;
      for (QLineEdit* box : outputBoxes()) {
        connect(box, &QLineEdit::textChanged, &recorder,
                [&writes, box](const QString& text) { writes << box->objectName() + ": " + text; });
      }
      click(form->Button1);
      return writes;
    };
    const QStringList onOne = writesOn(1);
    const QStringList onThreads = writesOn(threads);
    QCOMPARE(onThreads, onOne);
    QCOMPARE(onOne.filter(QRegularExpression("^En: ")).size(), reports);
    QCOMPARE(boxes->messages, (QStringList{"Fertig", "Fertig"}));
  }

  void runAtOnceSaysWhatItDid_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("terms");     // the n the boxes show, in digit groups
    QTest::addColumn<QString>("duration");  // adding them at 3 * 10^8 a second
    const QString nbsp(QChar(0xa0));
    QTest::newRow("34") << "34"
                        << "Fertig" << QString("264 290 674 461 520").replace(' ', nbsp)
                        << "etwa 10 Tage";
    // Beyond the stall: the n of the last report, the summation's 650 years here.
    QTest::newRow("40") << "40"
                        << "s wächst nicht mehr über 34.1211257254267 hinaus, a wird nie erreicht."
                        << QString("18 446 744 073 700 000 000").replace(' ', nbsp)
                        << QString("etwa 1 900 Jahre").replace("1 ", "1" + nbsp);
  }
  void runAtOnceSaysWhatItDid() {
    QFETCH(QString, a);
    QFETCH(QString, message);
    QFETCH(QString, terms);
    QFETCH(QString, duration);
    form->setPace(readStartOptions({"Reihe", "--fast"}).pace);
    form->setTermsPerSecond(3e8);
    form->Ea->setText(a);
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{message});
    const QRegularExpression note(
        "^Sofort berechnet in (weniger als 1 ms|[0-9\\x{a0}]+ ms), ohne die Glieder einzeln zu "
        "addieren\\. Schritt für Schritt bräuchte dieses Gerät für diese " +
        QRegularExpression::escape(terms) + " Glieder " + QRegularExpression::escape(duration) +
        " \\(gemessen: 300 Millionen Glieder je Sekunde\\)\\.$");
    QCOMPARE(boxes->details.size(), 1);
    QVERIFY2(note.match(boxes->details[0]).hasMatch(), qPrintable(boxes->details[0]));
  }

  void runStepByStepAndRejectedInputSayNothingMore() {
    form->setTermsPerSecond(3e8);
    form->Ea->setText("1");
    click(form->Button1);  // step by step, as the window starts
    form->setPace(series::Pace::FastForward);
    form->Ea->setText("x");
    click(form->Button1);
    QCOMPARE(boxes->messages, (QStringList{"Fertig", "Gib eine Zahl a > 0 ein!"}));
    QCOMPARE(boxes->details, (QStringList{"", ""}));
  }

  void startOptionsChooseThePaceAndThreads() {
    QCOMPARE(readStartOptions({"Reihe"}).pace, series::Pace::StepByStep);
    QCOMPARE(readStartOptions({"Reihe", "--step-by-step"}).pace, series::Pace::StepByStep);
    QCOMPARE(readStartOptions({"Reihe", "--fast"}).pace, series::Pace::FastForward);
    QCOMPARE(readStartOptions({"Reihe"}).threads, 0);  // every core
    QCOMPARE(readStartOptions({"Reihe", "--threads", "1"}).threads, 1);
    QCOMPARE(readStartOptions({"Reihe", "--fast", "--threads=0012"}).threads, 12);
    QCOMPARE(readStartOptions({"Reihe", "--threads", "1024"}).threads, 1024);
  }

  // A person during a run: "Stop", "Rechne" again, closing the window.

  void stopEndsARunAtAReport() {
    enterALongRun();
    atNextReport([this] { click(form->Button2); });
    click(form->Button1);
    QVERIFY(boxes->messages.isEmpty());
    QVERIFY(!form->runActive());
    QVERIFY(form->En->text().endsWith(" 000 000"));
    // Stop with no run does nothing visible; the next run starts normally.
    click(form->Button2);
    form->Ea->setText("2");
    click(form->Button1);
    QCOMPARE(boxes->messages, QStringList{"Fertig"});
    QCOMPARE(form->Eungefaehr->text(), QString("   4"));
  }

  void stopEndsARunOnThreadsAtTheReportItCameWith_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("report");  // the number of the report "Stop" comes with
    QTest::newRow("1 thread, 3rd") << 1 << 3;
    QTest::newRow("8 threads, 3rd") << 8 << 3;
    QTest::newRow("8 threads, 40th") << 8 << 40;
    QTest::newRow("3 threads, 40th") << 3 << 40;
  }
  void stopEndsARunOnThreadsAtTheReportItCameWith() {
    QFETCH(int, threads);
    QFETCH(int, report);
    enterALongRun();
    form->setThreads(threads);
    QStringList shown;
    connect(form->En, &QLineEdit::textChanged, form, [&](const QString& n) {
      shown << n;
      if (shown.size() == report) atNextReport([this] { click(form->Button2); });
    });
    click(form->Button1);
    QVERIFY(boxes->messages.isEmpty());
    QVERIFY(!form->runActive());
    // No report was written after it; the boxes show that report's n.
    QCOMPARE(shown.size(), report);
    const auto n = static_cast<qulonglong>(series::report_points::point(report));
    QCOMPARE(form->En->text().remove(' '), QString::number(n));
  }

  void rechneDuringARunStartsNoSecondRun() {
    enterALongRun();
    atNextReport([this] {
      form->Ea->setText("1");  // a nested run of a = 1 would end in "Fertig" at once
      click(form->Button1);
      atNextReport([this] { click(form->Button2); });
    });
    click(form->Button1);
    QVERIFY(boxes->messages.isEmpty());
    QVERIFY(form->En->text().endsWith(" 000 000"));
  }

  void manyStopsAndRechnesDuringARunLeaveTheWindowWorking() {
    enterALongRun();
    atNextReport([this] {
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
    QCOMPARE(form->Eungefaehr->text(), QString("   11"));
  }

  void closingDuringARunStopsItAndEndsTheProgram() {
    // As in the program: the run starts inside the event loop, and the loop must
    // end once the window is closed (a hang here fails the test by its timeout).
    qApp->setQuitOnLastWindowClosed(true);
    enterALongRun();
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

  // The real message and error boxes.

  void realMessageBoxKeepsTheRunWaitingUntilOk() {
    useRealBoxes();
    form->Ea->setText("1");
    QString caption, text;
    QMessageBox::Icon icon{};
    int buttons = 0;
    int width = 0, captionWidth = 0;
    bool windowBlocked = false;
    whenBoxOpens(form, [&](QMessageBox* box) {
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      windowBlocked = form->runActive() && box->isModal();
      width = box->width();
      QFont titleFont = QApplication::font();  // a title bar's, about
      titleFont.setBold(true);
      captionWidth = QFontMetrics(titleFont).horizontalAdvance(caption);
      QTest::keyClick(box, Qt::Key_Return);
    });
    click(form->Button1);
    QCOMPARE(caption, applicationTitle());
    QCOMPARE(text, QString("Fertig"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, 1);
    QVERIFY(windowBlocked);
    QVERIFY(!form->runActive());
    // The title bar shows the caption beside its icon and buttons.
    QVERIFY2(width >= captionWidth + 200, qPrintable(QString::number(width)));
  }

  void realBoxesHaveAPlainOkAndADialogsFrame_data() {
    QTest::addColumn<QString>("a");  // "Fertig", or the error box of an overflow
    QTest::newRow("message") << "1";
    QTest::newRow("error") << "11358";
  }
  void realBoxesHaveAPlainOkAndADialogsFrame() {
    // A style that gives dialog buttons their stock icons, as desktop themes do.
    class IconButtons : public QProxyStyle {
     public:
      using QProxyStyle::QProxyStyle;
      int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                    QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
      }
    };
    QFETCH(QString, a);
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new IconButtons(QStyleFactory::create(styleName)));
    const auto restore =
        qScopeGuard([styleName] { QApplication::setStyle(QStyleFactory::create(styleName)); });
    useRealBoxes();
    form->Ea->setText(a);
    QApplication::setActiveWindow(nullptr);  // the program in the background
    QStringList buttons;
    bool iconless = false;
    Qt::WindowFlags flags;
    QWindow* owner = nullptr;
    whenBoxOpens(form, [&](QMessageBox* box) {
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      iconless = box->buttons().size() == 1 && box->buttons().first()->icon().isNull();
      flags = box->windowFlags();
      owner = box->windowHandle()->transientParent();
      QTest::keyClick(box, Qt::Key_Return);
    });
    click(form->Button1);
    QCOMPARE(buttons, QStringList{"OK"});
    QVERIFY2(iconless, "the OK button carries an icon");
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint), qPrintable(QString::number(flags, 16)));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint) && flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(owner, form->windowHandle());
  }

  void realErrorBoxHasTheStopIcon() {
    useRealBoxes();
    form->Ea->setText("11358");
    QString text;
    QMessageBox::Icon icon{};
    whenBoxOpens(form, [&](QMessageBox* box) {
      text = box->text();
      icon = box->icon();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    click(form->Button1);
    QCOMPARE(text, QString("Gleitkommaüberlauf."));
    QCOMPARE(icon, QMessageBox::Critical);
  }

  void closingWhileAMessageBoxIsOpenEndsTheProgramOnceItIsClosed() {
    useRealBoxes();
    qApp->setQuitOnLastWindowClosed(true);
    form->Ea->setText("1");
    whenBoxOpens(form, [this](QMessageBox* box) {
      form->close();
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

  // The boxes' title: the executable's name.

  void titleIsTheExecutableName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case with extension") << "C:/Programme/RECHNER.EXE"
                                               << "Rechner";
    QTest::newRow("cut at the first dot") << "Reihe.Test.exe"
                                          << "Reihe";
    QTest::newRow("no extension") << "/usr/bin/Reihe"
                                  << "Reihe";
    QTest::newRow("first letter as it is") << "/usr/bin/gelvante-reihe"
                                           << "gelvante-reihe";
    QTest::newRow("dot in the directory") << "/opt/reihe.d/Reihe"
                                          << "Reihe";
    QTest::newRow("nothing before the dot") << "/opt/.x"
                                            << "";
    QTest::newRow("no path") << ""
                             << "";
  }
  void titleIsTheExecutableName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(applicationTitleFor(path), title);
  }

  void titleOfThisProgramIsItsExecutablesName() {
    QCOMPARE(applicationTitle(), QString("window_tests"));
  }

  // The locale: the C library's decimal separator (else Qt's), Qt's own strings.

  void decimalSeparatorIsTheCLibrarysElseQts_data() {
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcNumeric");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("installed");  // the German locale, for the C library
    QTest::addColumn<QLocale>("qtLocale");
    QTest::addColumn<QString>("separator");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QByteArray none;
    const QByteArray de("de_DE.UTF-8");
    // The form's own Qt locale must not matter: the command line cannot see it.
    QTest::newRow("German") << de << none << none << true << english << ",";
    QTest::newRow("German numbers") << none << de << none << true << english << ",";
    QTest::newRow("C, Qt German") << QByteArray("C.UTF-8") << none << de << true << german << ".";
    QTest::newRow("unknown locale")
        << QByteArray("xx_YY.UTF-8") << none << none << true << german << ".";
    // A German user on a system where de_DE.UTF-8 was never generated: Qt knows it.
    QTest::newRow("German LANG, not installed") << none << none << de << false << english << ",";
    QTest::newRow("German, not installed") << de << none << none << false << english << ",";
    QTest::newRow("German numbers, not installed")
        << none << de << QByteArray("en_US.UTF-8") << false << english << ",";
    QTest::newRow("English numbers, German LANG, not installed")
        << none << QByteArray("en_GB.UTF-8") << de << false << german << ".";
  }
  void decimalSeparatorIsTheCLibrarysElseQts() {
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcNumeric);
    QFETCH(QByteArray, lang);
    QFETCH(bool, installed);
    QFETCH(QLocale, qtLocale);
    QFETCH(QString, separator);
    setNumberLocale(lcAll, lcNumeric, lang, installed);
    {
      TForm1 started;  // at start
      QCOMPARE(QString::fromStdString(started.decimalSeparator()), separator);
    }
    form->setLocale(qtLocale);  // a LocaleChange: the separator is read again
    form->Ea->setText("1");
    click(form->Button1);
    QCOMPARE(form->Es->text(), "1" + separator + "5");
  }

  void localeChangeDuringARunShowsAtTheNextReport() {
    enterALongRun();
    QStringList seen;
    atNextReport([&] {
      seen << form->Es->text();
      setNumberLocale("de_DE.UTF-8", "");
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

  void qtStringsAreGermanInAGermanLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("undo");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "&Rückgängig";
    QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland) << "&Rückgängig";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "&Undo";
    QTest::newRow("C") << QLocale::c() << "&Undo";
  }
  void qtStringsAreGermanInAGermanLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, undo);
    QTranslator translator;  // removes itself when it goes
    if (loadQtTranslation(translator, locale)) QCoreApplication::installTranslator(&translator);
    std::unique_ptr<QMenu> menu(form->Ea->createStandardContextMenu());
    const QList<QAction*> actions = menu->actions();
    QVERIFY(!actions.isEmpty());
    QCOMPARE(actions.first()->text().section('\t', 0, 0), undo);
  }

  // The application: its desktop entry and version.

  void applicationNamesItsDesktopEntryAndVersion() {
    QCOMPARE(QGuiApplication::desktopFileName(), QString("de.gelvante.reihe"));
    QVERIFY(QFile::exists(REIHE_SOURCE_DIR "/packaging/" + QGuiApplication::desktopFileName() +
                          ".desktop"));
    QCOMPARE(QCoreApplication::applicationVersion(), QString(REIHE_PROJECT_VERSION));
  }

 private:
  // A run that lasts until it is stopped, however fast the engine: a = 40 step
  // by step, where s needs about 2.7 * 10^8 steps to reach 20 and every report
  // point, one each 10^6 steps, is shown.
  void enterALongRun() {
    form->setPace(series::Pace::StepByStep);
    form->Ea->setText("40");
  }

  QList<QLineEdit*> outputBoxes() const {
    return {form->En, form->Es, form->Eungefaehr, form->EZeit};
  }

  // The C library's locale as the environment names it, as a user's session sets
  // it; LOCPATH finds the German locale built for the test beside the system's, or,
  // not `installed`, no locale at all. Qt tells the window of a change with
  // LocaleChange.
  void setNumberLocale(const QByteArray& lcAll, const QByteArray& lcNumeric,
                       const QByteArray& lang = "C.UTF-8", bool installed = true) {
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", lcAll}, {"LC_NUMERIC", lcNumeric}, {"LANG", lang}}) {
      if (value.isEmpty())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
    qputenv("LOCPATH", installed ? (locales.path() + ":/usr/lib/locale").toLocal8Bit()
                                 : noLocales.path().toLocal8Bit());
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(form, &change);
  }

  // The real message boxes for the rest of the test (init() records them again).
  void useRealBoxes() {
    delete boxes;
    boxes = nullptr;
  }

  TForm1* form = nullptr;
  RecordingBoxes* boxes = nullptr;
  QTemporaryDir locales;
  QTemporaryDir noLocales;
};

int main(int argc, char** argv) {
  Application app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // each test closes its window
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
