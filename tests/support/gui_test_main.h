#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// The main function of a test that shows windows or hosts the browser engine: the engine
// wants shared OpenGL contexts before the application object exists.
#define ORVIKA_GUI_TEST_MAIN(TestClass)                             \
    int main(int argc, char* argv[])                                \
    {                                                               \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QStandardPaths::setTestModeEnabled(true);                   \
        QApplication application(argc, argv);                       \
        TestClass test;                                             \
        return QTest::qExec(&test, argc, argv);                     \
    }

// The same, with the engine's arguments that the program's own main adds before the
// application object (app/engine_switches.h, which the test includes and links).
#define ORVIKA_GUI_TEST_MAIN_WITH_ENGINE_SWITCHES(TestClass)        \
    int main(int argc, char* argv[])                                \
    {                                                               \
        orvika::app::addEngineSwitches();                           \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QStandardPaths::setTestModeEnabled(true);                   \
        QApplication application(argc, argv);                       \
        TestClass test;                                             \
        return QTest::qExec(&test, argc, argv);                     \
    }
