// The exports a modelling tool starts besides the documentation, checked from the outside: the
// switch for the module instances' XML says where that export comes from, and following it gives a
// file that validates; the Java export of the main surface, compiled by javac and walked by a small
// Java program, holds what the model's main surface holds; a page switch keeps every value the
// model gives it.

#include "support/HeadlessProgram.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string schema = std::string(FIXTURES_DIR) + "/xml-export/instances.xsd";

// /EXPXML writes nothing of its own, whatever it is given with: the start ends at once, non-zero,
// saying that the design compilation writes instances.xml with GX=1. Done as it says, the export is
// there and valid against the schema of its vocabulary, and the sample's page switch "mode,1"
// keeps its value.
TEST(DocTruth, TheXmlExportSwitchSaysHowToGetTheExportAndThatWayItValidates) {
    const HeadlessProgram program;
    for (const std::vector<std::string>& switches :
         std::vector<std::vector<std::string>>{{"/EXPHTML", "/EXPXML"}, {"/EXPJAVA", "/EXPXML"}, {"/EXPXML"}}) {
        SCOPED_TRACE(switches.front());
        const TempFolder project;
        copySampleProject(project.path());
        const ProgramOutcome refused = program.run(project, switches);
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_NE(refused.err.find("10028"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("/EXPXML writes nothing by itself: the design compilation (/EXPCTR) writes the "
                                   "module instances as instances.xml when the model's controller settings "
                                   "(SETTINGS Ctr=) hold GX=1"),
                  std::string::npos)
            << refused.err;
        // Nothing of the other export ran either.
        EXPECT_FALSE(std::filesystem::exists(project / "instances.xml"));
        EXPECT_FALSE(std::filesystem::exists(project / "visdata.java"));
        EXPECT_FALSE(std::filesystem::exists(project / "doc"));
    }

    const TempFolder project;
    copySampleProject(project.path());
    std::string model = project.read("modul.xml");
    const std::string settings = "EH=1\"";
    ASSERT_NE(model.find(settings), std::string::npos);
    model.replace(model.find(settings), settings.size(), "EH=1, GX=1\"");
    project.write("modul.xml", model);
    const ProgramOutcome compiled = program.run(project, {"/EXPCTR", "/NO_BREAK"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const std::filesystem::path file = project / "instances.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    const Outcome lint = runTool("/usr/bin/xmllint", {"--noout", "--schema", schema, file.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    EXPECT_EQ(xpathValue(file, "string(//GOTOPAGE[@PageNr='2']/@Elem_Val)"), "mode, 1, ");
}

// The Java program that walks the exported objects from the surface's last one and prints each with
// what it holds, in the model's order: kinds, sizes and fill modes of the parts, the pictures
// placed in pictures, and the objects of a module icon's icon and window.
const char* const walker = R"(public class Walk {
	static final StringBuilder out = new StringBuilder();

	static void line(String indent, String text) {
		out.append(indent).append(text).append('\n');
	}

	static void parts(Object part, String indent) {
		java.util.ArrayList<Object> all = new java.util.ArrayList<>();
		for (; part != null; part = ((visdata.Part) part).next) {
			all.add(0, part);
		}
		for (Object p : all) {
			if (p instanceof visdata.RectPart r) {
				line(indent, "rect " + r.width + "x" + r.height + " fill " + r.fill);
			} else if (p instanceof visdata.CirclePart c) {
				line(indent, "circle " + c.radiusX + "x" + c.radiusY);
			} else if (p instanceof visdata.ArcPart a) {
				line(indent, "arc " + a.radiusX + "x" + a.radiusY + " " + a.startDegrees + ".." + a.endDegrees);
			} else if (p instanceof visdata.BitmapPart b) {
				line(indent, "bitmap " + b.file);
			} else {
				line(indent, "part " + p);
			}
		}
	}

	static void picture(Object picture, String indent) {
		if (!(picture instanceof visdata.Picture p)) {
			line(indent, "no picture: " + picture);
			return;
		}
		parts(p.parts, indent);
		objects(p.previous, indent);
	}

	static void objects(Object object, String indent) {
		java.util.ArrayList<Object> all = new java.util.ArrayList<>();
		for (; object != null; object = ((visdata.VisObject) object).previous) {
			all.add(0, object);
		}
		for (Object o : all) {
			if (o instanceof visdata.PlacedPicture p) {
				line(indent, "placed picture");
				if (p.picture instanceof visdata.Picture q && q.image != null) {
					line(indent, "  linked to an image: " + q.image);
				}
				picture(p.picture, indent + "  ");
			} else if (o instanceof visdata.NumberText n) {
				line(indent, "number " + n.element);
			} else if (o instanceof visdata.ImageListField f) {
				line(indent, "image list " + f.element);
				imageList(f, indent + "  ");
			} else if (o instanceof visdata.ModuleIcon m) {
				line(indent, "module icon");
				line(indent + "  ", "icon:");
				objects(m.icon, indent + "    ");
				line(indent + "  ", "window:");
				objects(m.window, indent + "    ");
			} else {
				line(indent, "object " + o);
			}
		}
	}

	// An image list's pictures from its first state picture on, each leading to the one before it.
	static void imageList(visdata.ImageListField f, String indent) {
		Object image = f.firstState;
		while (image instanceof visdata.Picture p) {
			String role = image == f.background ? "background" : image == f.deletion ? "deletion" : "state";
			if (p.parts instanceof visdata.RectPart r) {
				role += " " + Integer.toHexString(r.colour);
			}
			line(indent, role);
			picture(p, indent + "  ");
			image = p.image;
		}
		if (image != null) {
			line(indent, "no picture: " + image);
		}
	}

	public static void main(String[] arguments) {
		objects(new visdata().last, "");
		System.out.print(out);
	}
}
)";

// The project's exported files compiled by javac with the walker, and what the walker prints; empty,
// and a failure, when they do not compile or the walk fails.
std::string walkExport(const TempFolder& project) {
    project.write("Walk.java", walker);
    const Outcome javac =
        runTool("/usr/bin/javac",
                {"-encoding", "windows-1252", "-d", (project / "classes").string(), (project / "visdata.java").string(),
                 (project / "comdata.java").string(), (project / "Walk.java").string()});
    EXPECT_EQ(javac.exitCode, 0) << javac.err << javac.out << project.read("visdata.java");
    if (javac.exitCode != 0) {
        return {};
    }
    const Outcome walk = runTool("/usr/bin/java", {"-cp", (project / "classes").string(), "Walk"});
    EXPECT_EQ(walk.exitCode, 0) << walk.err;
    return walk.exitCode == 0 ? walk.out : std::string();
}

// The sample's main surface: an action icon (no Java entry), the counter shown as a number, its
// own rectangle and circle, the picture Schema (a rectangle, a circle, an arc and the placed
// picture Ventil; its line, text and fill have no Java entry), the picture Blau and the Tank's
// module icon, whose icon and window surfaces hold one rectangle each.
TEST(DocTruth, TheJavaExportHoldsTheMainSurfaceAsTheModelHasIt) {
    const HeadlessProgram program;
    const TempFolder project;
    copySampleProject(project.path());
    const ProgramOutcome exported = program.run(project, {"/EXPJAVA", "/NO_BREAK"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string visdata = project.read("visdata.java");
    // No object is named by a number that no field has.
    EXPECT_EQ(visdata.find("v_-"), std::string::npos) << visdata;

    const std::string objects = walkExport(project);
    EXPECT_EQ(objects, "number e_1\n"
                       "placed picture\n"
                       "  rect 40x40 fill 1\n"
                       "placed picture\n"
                       "  circle 20x20\n"
                       "placed picture\n"
                       "  rect 30x20 fill 3\n"
                       "  circle 10x10\n"
                       "  arc 10x10 0..180\n"
                       "  placed picture\n"
                       "    rect 40x20 fill 1\n"
                       "placed picture\n"
                       "  bitmap jpg\\blue24.jpg\n"
                       "module icon\n"
                       "  icon:\n"
                       "    placed picture\n"
                       "      rect 30x40 fill 0\n"
                       "  window:\n"
                       "    placed picture\n"
                       "      rect 30x40 fill 1\n")
        << visdata;
}

// Image-list fields on the main surface: each field leads from its first state picture through the
// other state pictures to its deletion and its background picture; a picture placed inside one of
// them stays outside that list.
TEST(DocTruth, TheJavaExportLeadsFromAnImageListsFirstStateThroughAllItsPictures) {
    const HeadlessProgram program;
    const TempFolder project;
    copySampleProject(project.path());
    const std::string lastVisual = "<VISBINICON DID=\"103\" ID=\"PumpLamp\"";
    editModel(project, lastVisual,
              "<VISBINICON DID=\"9710\" ID=\"SchemaLamp\" BKImg=\"Leer\" DelImg=\"Schema\" count=\"1\" "
              "ImgList=\"Gruen\"/>\n    " +
                  lastVisual);
    const std::string icon = "<ICON DID=\"9703\"";
    editModel(project, icon,
              "<ELEM DID=\"9711\" Name=\"pump\" Darstellungsart=\"PumpLamp\" xpos=\"150\" ypos=\"-200\"/>\n"
              "        <ELEM DID=\"9712\" Name=\"pump\" Darstellungsart=\"SchemaLamp\" xpos=\"250\" ypos=\"-200\"/>\n"
              "        " +
                  icon);

    const ProgramOutcome exported = program.run(project, {"/EXPJAVA", "/NO_BREAK"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string visdata = project.read("visdata.java");
    const std::string objects = walkExport(project);
    const std::size_t lists = objects.find("image list ");
    const std::size_t icons = objects.find("module icon\n", lists);
    ASSERT_NE(icons, std::string::npos) << objects;
    EXPECT_EQ(objects.substr(lists, icons - lists), "image list e_2\n"
                                                    "  state ff0000\n"
                                                    "    rect 20x20 fill 1\n"
                                                    "  state ff00\n"
                                                    "    rect 20x20 fill 1\n"
                                                    "  deletion ffffff\n"
                                                    "    rect 20x20 fill 1\n"
                                                    "  background ffffff\n"
                                                    "    rect 20x20 fill 1\n"
                                                    "image list e_2\n"
                                                    "  state ff00\n"
                                                    "    rect 20x20 fill 1\n"
                                                    "  deletion\n"
                                                    "    rect 30x20 fill 3\n"
                                                    "    circle 10x10\n"
                                                    "    arc 10x10 0..180\n"
                                                    "    placed picture\n"
                                                    "      rect 40x20 fill 1\n"
                                                    "  background ffffff\n"
                                                    "    rect 20x20 fill 1\n")
        << visdata;
}

} // namespace
