// The real window on a real X server (Xvfb) under a window manager (openbox): a = 15
// typed and run to "Fertig", then the screen's pixels of the window, frame
// included, saved as a PNG and checked. And a = 34 computed at once (--fast): the
// screen with the box that says so, saved too.
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "ui/Unit1.h"
#include "ui/application.h"
#include "window/modal_box_wait.h"

class ScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void finishedRunOfFifteen() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    TForm1 form;
    Form1 = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window manager's frame (openbox: 1, 1, 20, 5) is in the designed outer size.
    QTRY_VERIFY(form.frameGeometry().size() != form.size());
    QTRY_COMPARE(form.frameGeometry().size(), QSize(684, 375));
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(48, 148));
    form.activateWindow();
    form.Ea->setFocus();
    form.Ea->selectAll();
    QTest::keyClicks(form.Ea, "15");

    // Answer "Fertig" as a person would: Enter on the box, once it is on the screen
    // in its frame (or after a second without one).
    QString message;
    int boxWidth = 0;
    auto framedOrLate = [sinceSeen = QElapsedTimer()](QMessageBox* box) mutable {
      if (!sinceSeen.isValid()) sinceSeen.start();
      const QRect frame = box->frameGeometry();
      return (frame != box->geometry() && frame.contains(box->geometry())) ||
             sinceSeen.hasExpired(1000);
    };
    whenBoxOpens(
        &form,
        [&](QMessageBox* box) {
          message = box->text();
          boxWidth = box->width();
          QTest::keyClick(box, Qt::Key_Return);
        },
        framedOrLate);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(message, QString("Fertig"));
    QVERIFY2(boxWidth >= 200, qPrintable(QString::number(boxWidth)));  // "Reihe" in its title bar

    QCOMPARE(form.En->text(), QString(" 1 835 421"));
    QCOMPARE(form.Es->text(), QString("15.000000378267"));
    QCOMPARE(form.Eungefaehr->text(), QString(" 1 835 421"));

    QTest::qWait(300);  // let the X server repaint where the box stood
    const QRect frame = form.frameGeometry();
    QCOMPARE(frame, QRect(48, 148, 684, 375));
    const QImage shot =
        form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    QVERIFY(shot.save(REIHE_SCREENSHOT_PATH));
    const qreal dpr = shot.devicePixelRatio();
    QCOMPARE(shot.size(), (QSizeF(684, 375) * dpr).toSize());
    // The title label's aqua, read back from the screen.
    const QPoint inTitle =
        form.Label5->mapTo(&form, QPoint(3, 3)) + (form.geometry().topLeft() - frame.topLeft());
    QCOMPARE(shot.pixelColor(inTitle * dpr), QColor(0x00, 0xff, 0xff));
  }

  void fastRunOfThirtyFourSaysWhatItDid() {
    TForm1 form;
    Form1 = &form;
    form.setPace(series::Pace::FastForward);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.frameGeometry().size(), QSize(684, 375));
    form.activateWindow();
    form.Ea->setFocus();
    form.Ea->selectAll();
    QTest::keyClicks(form.Ea, "34");
    QString message, note;
    bool noteShown = false;
    whenBoxOpens(
        &form,
        [&](QMessageBox* box) {
          message = box->text();
          note = box->informativeText();
          // The note's label: on the screen, inside the box, not cut.
          for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() != note) continue;
            noteShown = label->isVisible() && box->rect().contains(label->geometry()) &&
                        label->height() >= label->heightForWidth(label->width());
          }
          QTest::qWait(300);  // the box painted in its frame
          const QRect shot =
              form.frameGeometry().united(box->frameGeometry()).adjusted(-8, -8, 8, 8);
          QVERIFY(form.screen()
                      ->grabWindow(0, shot.x(), shot.y(), shot.width(), shot.height())
                      .save(REIHE_SCREENSHOT_FAST_PATH));
          QTest::keyClick(box, Qt::Key_Return);
        },
        [sinceSeen = QElapsedTimer()](QMessageBox* box) mutable {
          if (!sinceSeen.isValid()) sinceSeen.start();
          return box->frameGeometry() != box->geometry() || sinceSeen.hasExpired(1000);
        });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(message, QString("Fertig"));
    QVERIFY2(note.startsWith("Sofort berechnet in "), qPrintable(note));
    QVERIFY2(noteShown, qPrintable(note));
    QCOMPARE(form.En->text(), QString("264290 674 461 520"));
  }
};

int main(int argc, char** argv) {
  Application app(argc, argv);
  ScreenshotTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "screenshot_test.moc"
