// The cases of synth --batch and fit --batch that both runners check:
// tst_cli through the program and its standard streams, tst_cli_inprocess
// against string streams. Each row: the command, standard input, the
// expected standard output and exit status (standard error stays empty).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

namespace batchrows {

inline void AddRows() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("status");

    // synth: width,height,fps,vblank,separate,format_index
    const QByteArray ok1080 = "ok,45,4949954,1945,64,4500,1080,2009,960,1080,3604\n";
    const QByteArray synthFields = "expected 6: width height fps vblank separate format_index";
    QTest::newRow("synth: one case") << "synth" << QByteArray("1920,1080,30,45,1,0\n") << ok1080 << 0;
    QTest::newRow("synth: good, refused and malformed lines; the run goes on")
        << "synth"
        << QByteArray("1920,1080,30,45,1,0\n"
                      "1920,1080,4000,45,0,0\n"
                      "12ab,1080,30,45,1,0\n"
                      "1920,99999999999,30,45,1,0\n"
                      "1920,1080,nan,45,1,0\n"
                      "1920,1080,30,45,2,0\n"
                      "1920,1080,30,45,1,9\n"
                      "1920,1080,30\n"
                      "1920,1080,30,45,1,0,7\n"
                      "1920,1080,29.97,45,1,0\n")
        << ok1080 + "refused\n"
                    "error,line 3: width: \"12ab\" is not a decimal integer\n"
                    "error,line 4: height: \"99999999999\" does not fit in 32 bits\n"
                    "error,line 5: fps: \"nan\" is not a finite decimal number\n"
                    "error,line 6: separate: \"2\" is not 0 or 1\n"
                    "error,line 7: format_index: \"9\" is not a pixel format index 0..6 or name\n"
                    "error,line 8: 3 fields; " + synthFields + "\n"
                    "error,line 9: more than 6 fields; " + synthFields + "\n"
                    "ok,45,4954908,1945,64,4505,1080,2009,960,1080,3609\n"
        << 65;
    QTest::newRow("synth: comments, blank lines, blanks around fields, CRLF, no final line break")
        << "synth"
        << QByteArray("# width,height,fps,vblank,separate,format_index\n"
                      "\n"
                      "   \n"
                      " 1920 , 1080 , 30 , 45 , 0 , 1 \r\n"
                      "\t# indented comment\n"
                      "3840,2160,60,90,1,0\n"
                      "1920,1080,136.6,45,1,0")
        << QByteArray("ok,45,4949954,2009,2644,1920,1080,2009,1920,1080,2644\n"
                      "refused\n"
                      "ok,45,1087070,989,20,980,1081,2009,960,1080,40\n")
        << 0;
    QTest::newRow("synth: blanks, CRLF, comments and empty lines")
        << "synth" << QByteArray("# sweep\r\n\r\n 1920 , 1080 ,30, 45,1 ,0\r\n") << ok1080 << 0;
    QTest::newRow("synth: no final line break") << "synth" << QByteArray("1920,1080,30,45,1,0") << ok1080 << 0;
    QTest::newRow("synth: refused") << "synth" << QByteArray("1920,1080,1e9,45,1,0\n") << QByteArray("refused\n")
                                    << 0;
    QTest::newRow("synth: malformed lines go on, numbered")
        << "synth" << QByteArray("1920,1080,30,45,1\n1920,1080,30,45,2,0\n1920,1080,30,45,1,0,9\n1920,1080,30,45,1,0\n")
        << "error,line 1: 5 fields; " + synthFields + "\n"
           "error,line 2: separate: \"2\" is not 0 or 1\n"
           "error,line 3: more than 6 fields; " + synthFields + "\n" + ok1080
        << 65;
    QTest::newRow("synth: width beyond 32 bits") << "synth" << QByteArray("4294967296,1080,30,45,1,0\n")
                                                 << QByteArray("error,line 1: width: \"4294967296\" does not fit in 32 "
                                                               "bits\n")
                                                 << 65;
    QTest::newRow("synth: sizes out of range")
        << "synth"
        << QByteArray("-1920,1080,30,45,1,0\n1,1080,30,45,1,0\n1,1080,30,45,1,1\n1920,0,30,45,1,0\n1920,1080,30,-45,1,0\n")
        << QByteArray("error,line 1: width: -1920 is out of range: at least 1 pixel\n"
                      "error,line 2: width: 1 is out of range: at least 2 pixels in YUV4:2:2 8bit (2 pixels per PCLK; "
                      "a width of 1 gives DEPP 0)\n"
                      "ok,45,4949954,26,64,4502,1080,90,1,1080,4565\n"
                      "error,line 4: height: 0 is out of range: at least 1 line\n"
                      "error,line 5: vblank: -45 is out of range: at least 0 PCLK\n")
        << 65;
    QTest::newRow("synth: a line of control bytes is reported, not echoed")
        << "synth" << QByteArray("1920,1080,3\x01" "0,45,1,0\n")
        << QByteArray("error,line 1: fps: \"3?0\" is not a finite decimal number\n") << 65;
    QTest::newRow("synth: no input") << "synth" << QByteArray() << QByteArray() << 0;

    // fit: width,height,fps,format_index,lanes,rate,continuous
    const QByteArray worked = "ok,74.25,4400,1233100,16,16,1084,1125,8832,960,1080,140,0.67516875\n";
    const QByteArray fitFields = "expected 7: width height fps format_index lanes rate continuous";
    QTest::newRow("fit: the worked example") << "fit" << QByteArray("1920,1080,60,0,4,800,1\n") << worked << 0;
    QTest::newRow("fit: blanks, CRLF, comments, empty lines, no final line break")
        << "fit" << QByteArray("# sweep\r\n\r\n 1920 , 1080 ,60, yuv4:2:2 8bit,4 ,800,1\r\n1920,1080,60,0,4,800,1")
        << worked + worked << 0;
    QTest::newRow("fit: refusals are answers: the run ends well")
        << "fit" << QByteArray("1920,1080,60,2,1,400,1\n1921,1080,60,0,4,800,1\n1920,1080,0,0,4,800,1\n")
        << QByteArray("refused,line: no listed PCLK gives a line long enough for the link within a frame of 1090 "
                      "lines: the link is busy 48530.0 ns a line and a load of at most 90.0 % needs a line of 53922.2 "
                      "ns but 1090 lines at 60 fps leave 15290.5 ns; needs 1500 Mbps or 4 lanes\n"
                      "refused,whole-pclk: the width 1921 is not a whole number of PCLK: YUV4:2:2 8bit carries 2 "
                      "pixels per PCLK\n"
                      "refused,frame-rate: the frame rate 0 is not positive\n")
        << 0;
    // The rate as --rate takes it: 1 to 10000 Mbps, listed or not (with no
    // note in a batch); anything else is a malformed line.
    QTest::newRow("fit: rates from 1 to 10000 Mbps, listed or not")
        << "fit"
        << QByteArray("1920,1080,60,0,4,750,1\n1920,1080,60,0,4,0,1\n1920,1080,60,0,4,-800,1\n1920,1080,60,0,4,1e4,1\n"
                      "1920,1080,60,0,4,10000.001,1\n1920,1080,60,0,4,inf,1\n")
        << QByteArray("ok,74.25,4400,1233100,16,16,1084,1125,8832,960,1080,140,0.7185824999999999\n"
                      "error,line 2: rate: \"0\" is not a data rate from 1 to 10000 Mbps\n"
                      "error,line 3: rate: \"-800\" is not a data rate from 1 to 10000 Mbps\n"
                      "ok,74.25,4400,1233100,16,16,1084,1125,8832,960,1080,140,0.07605899999999999\n"
                      "error,line 5: rate: \"10000.001\" is not a data rate from 1 to 10000 Mbps\n"
                      "error,line 6: rate: \"inf\" is not a data rate from 1 to 10000 Mbps\n")
        << 65;
    QTest::newRow("fit: the clock lane without continuous clock: RGB888 on 4 lanes at 1200")
        << "fit" << QByteArray("1920,1080,60,1,4,1200,0\n")
        << QByteArray("ok,148.5,7920,2467080,16,16,1964,1250,15872,1920,1080,60,0.7955000000000001\n") << 0;
    QTest::newRow("fit: malformed lines go on, numbered")
        << "fit"
        << QByteArray("1920,1080,60,0,4,800\n1920,1080,60,0,5,800,1\n1920,1080,60,0,4,800,2\n1920,1080,nan,0,4,800,1\n"
                      "1920,1080,60,7,4,800,1\n1920,1080,60,0,4,800,1,0\n1920,1080,60,0,4,800,1\n")
        << "error,line 1: 6 fields; " + fitFields + "\n"
           "error,line 2: lanes: \"5\" is not 1 to 4\n"
           "error,line 3: continuous: \"2\" is not 0 or 1\n"
           "error,line 4: fps: \"nan\" is not a finite decimal number\n"
           "error,line 5: format_index: \"7\" is not a pixel format index 0..6 or name\n"
           "error,line 6: more than 7 fields; " + fitFields + "\n" + worked
        << 65;
    QTest::newRow("fit: one field") << "fit" << QByteArray("1920\n") << "error,line 1: 1 field; " + fitFields + "\n"
                                    << 65;
    QTest::newRow("fit: no input") << "fit" << QByteArray() << QByteArray() << 0;
}

}  // namespace batchrows
