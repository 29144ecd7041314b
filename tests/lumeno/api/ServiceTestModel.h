/*
 * Imports a small fixed plant before each test, so that tests built on ServiceTest start from
 * known settings and elements. SetUp writes serviceModel into the test's folder, reads it with
 * ImportXml and lets Factory build the module tree. The attribute values in the text are therefore
 * numbers that tests expect back, and a change to them has to be matched there.
 */
#pragma once

// A small plant for the tests of the service exports: numeric elements of several scalings and
// forced types (one of four signed bytes, without a standard value), binary elements with
// selections and with a bit mask, a string, elements of the protocol's assign types in the root
// and in a sub-module, and the settings the services read.

#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The raw string starts directly with the XML declaration, which XML allows only at the very start
// of a document. Elements name their type by ID, so setpoint and the Level of Pump share TSet, and
// the SUBMODUL entry refers to the MODUL with the ID Pump. TITLE holds a CR LF to give a title of
// two lines. TWide stops at -2147483647, one above INT32_MIN, which piGetNovalLong returns as the
// mark for no value.
inline const char* const serviceModel = R"(<?xml version="1.0"?>
<MODEL>
  <SYSTEMDEF>
    <SETTINGS DID="1" TITLE="Press&#13;&#10;Line two" Acq="AR=500, SR=1000, ET=5000, TG=200, CG=300, BG=40, DR=250, PU=2, BR=19200"
              Ctr="MF=0" Desk="PM=C8:7;F1:2;?2:4, PL=3x, MR=3, MD=F1;C2"/>
    <VERSION DID="2" VERSION="350"/>
  </SYSTEMDEF>
  <DEVICEDEF>
    <ENUM DID="10" ID="TSet" Digits="5" Dez="2" Unit="bar" Low="0" High="10" Alarm1="0 10" Alarm2="0 10" Default="1.25"/>
    <ENUM DID="11" ID="TTemp" Digits="4" Dez="1" Unit=" " Low="-100" High="100" Alarm1="-100 100" Alarm2="-100 100"/>
    <ENUM DID="12" ID="TCount" Digits="4" Dez="0" Unit="m%#179" Low="0" High="1000" Alarm1="0 1000" Alarm2="0 1000"/>
    <EBIN DID="13" ID="TMode" NumSel="4" Default="Aus">
      <EB_ENTRY SelTxt="Aus" Define="OFF"/>
      <EB_ENTRY SelTxt="Hand" Define="MANUAL"/>
      <EB_ENTRY SelTxt="Auto" Define="AUTO"/>
      <EB_ENTRY SelTxt="Test" Define="TEST"/>
    </EBIN>
    <EBIN DID="14" ID="TMask" NumSel="-3">
      <EB_ENTRY SelTxt="A" Define="BIT_A"/>
      <EB_ENTRY SelTxt="B" Define="BIT_B"/>
      <EB_ENTRY SelTxt="C" Define="BIT_C"/>
    </EBIN>
    <ENUM DID="18" ID="TWide" Digits="10" Dez="0" Unit=" " Low="-2147483647" High="2147483647"
          Alarm1="-2147483647 2147483647" Alarm2="-2147483647 2147483647"/>
    <ESTR DID="15" ID="TName" MaxChar="8" Default="x"/>
    <ETIM DID="16" ID="TTime" Type="1"/>
    <EDAT DID="17" ID="TDate" Type="1"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="20" ID="System" Info="Plant">
      <ELEMENT DID="21" Name="setpoint" ID="TSet" AssignType="PAR" CF="X1" FormatString="SV=1.25" Desc="Sollwert"/>
      <ELEMENT DID="22" Name="temp" ID="TTemp" AssignType="AI" CF="X2 XE" FormatString="SV=20" Desc="Temperatur"/>
      <ELEMENT DID="23" Name="mode" ID="TMode" AssignType="PAR" CF="X1 XE" FormatString="SV=2" Desc="Betriebsart"/>
      <ELEMENT DID="24" Name="mask" ID="TMask" AssignType="PAR" CF="X3" FormatString="SV=5" Desc="Maske"/>
      <ELEMENT DID="25" Name="label" ID="TName" AssignType="PAR" CF="X1" Desc="Name"/>
      <ELEMENT DID="26" Name="run" ID="TMode" AssignType="DO" AssignString="DO_RUN" Desc="Lauf"/>
      <ELEMENT DID="27" Name="fault" ID="TMode" AssignType="DI" AssignString="DI_FAULT" Desc="Fehler"/>
      <ELEMENT DID="28" Name="work" ID="TCount" AssignType="PROC" CF="X5" Desc="Arbeit"/>
      <ELEMENT DID="34" Name="clock" ID="TTime" AssignType="PAR" CF="X4" Desc="Uhrzeit"/>
      <ELEMENT DID="35" Name="day" ID="TDate" AssignType="PAR" CF="X4" Desc="Datum"/>
      <ELEMENT DID="36" Name="wide" ID="TWide" AssignType="PAR" CF="X1" FormatString="SV=NOVALUE" Desc="Zaehler"/>
      <SUBMODUL DID="29" Name="Pump" ID="Pump" SmType="0"/>
      <SURFACE_PRINT DID="40" Nr="0" PosX="20" PosY="-30" SizeX="400" SizeY="-300">
        <TEXT DID="41" PosX="10" PosY="-10" Text="Plant" FontSize="12"/>
      </SURFACE_PRINT>
    </MODUL>
    <MODUL DID="30" ID="Pump">
      <ELEMENT DID="31" Name="Level" ID="TSet" AssignType="PAR" FormatString="SV=2.5" Desc="Pegel"/>
      <ELEMENT DID="32" Name="dry" ID="TMode" AssignType="DI" AssignString="DI_DRY" Desc="Trocken"/>
      <SURFACE_PRINT DID="42" Nr="0">
        <TEXT DID="43" PosX="10" PosY="-10" Text="Pump" FontSize="12"/>
      </SURFACE_PRINT>
    </MODUL>
  </MODULDEF>
</MODEL>
)";

// A run that has imported the plant and built its module tree.
class ServiceTest : public RunTest {
protected:
    // The files, the language and the mode are put in place before the import and the build, which
    // then run under them. A failed ASSERT here makes GoogleTest skip the test body, so no test
    // works on a half-built plant.
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
        setModeFlag(MODE_VISUALIZE);
        dir.write("modul.xml", serviceModel);
        ImportXml importer;
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Plant"), 0);
    }

    // A member, so that the factory stays alive through the test body, whereas the importer ends
    // with SetUp. It is destroyed before the RunTest part of the fixture.
    std::unique_ptr<Factory> factory;
};
