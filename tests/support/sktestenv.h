#pragma once

#include <QApplication>
#include <QString>
#include <QtTest/QtTest>

namespace SkTest {

// Points HOME and the XDG folders (the runtime folder too, made with mode 0700) at a fresh
// temporary folder and turns on the test mode of QStandardPaths, so a test never reads or
// writes the real user's files. Call before the application object exists.
void prepareEnvironment();

// The temporary home folder of this test run.
QString homePath();

// Folder under the build tree where tests leave pictures for review.
QString outputPath(const QString &subFolder = QString());

// Path of a fixture under tests/data.
QString dataPath(const QString &name);

} // namespace SkTest

// Like QTEST_MAIN, with the test environment prepared first.
#define SK_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        SkTest::prepareEnvironment(); \
        QApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

// For tests of the libraries that need no widgets.
#define SK_TEST_MAIN_CORE(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        SkTest::prepareEnvironment(); \
        QGuiApplication app(argc, argv); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
