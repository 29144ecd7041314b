#pragma once

// A signal connection (model keyword SIGCONNECTION, type 24) joins an element at one end to an
// element at the other on a signal-flow surface. It is drawn as a polyline through its routing
// points, with an optional junction dot where it starts and an arrow head where it ends; in the
// module's signal function it becomes the assignment of one end to the other, or hands its ends
// to the inlined code of a virtual sub-module.

#include "lumeno/surface/VisObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ElementDef;

// Where the line of a connection bends; the points are found by their index, not by list order.
struct RoutePoint {
    RoutePoint() = default;
    RoutePoint(const RoutePoint&) = delete;
    RoutePoint& operator=(const RoutePoint&) = delete;
    // Frees the points after it, one after another rather than nested.
    ~RoutePoint();

    int16_t index = 0;
    int16_t x = 0;
    int16_t y = 0;
    std::unique_ptr<RoutePoint> next;
};

// The direction of an end: what its element does for a connection.
enum SignalDirection : int16_t {
    signalNone = 0,
    signalSink = 1,
    signalSource = 2,
    signalEither = 3,
};

// By the assign type of the end's element and whether the end names it through a sub-module.
int16_t signalDirection(int16_t assignType, bool dotted);

class VisSigCon : public VisObj {
public:
    static constexpr const char* modelKeyword = "SIGCONNECTION";

    VisSigCon() = default;
    // Everything of `source` but the temporary's assignment text and the DID.
    VisSigCon(const VisSigCon& source);
    ~VisSigCon() override;

    // The model's attributes, names compared exactly; unknown names are ignored.
    void setAttr(std::string_view name, std::string_view value);

    // The point of that index, null when there is none.
    RoutePoint* findPoint(int16_t index) const;
    // The point of that index, made at (0, 0) first when there is none.
    RoutePoint& pointAt(int16_t index);
    // Removes the point of that index, if there is one.
    void removePoint(int16_t index);

    void clearConnectionPending() override { pending = 0; }
    void drawConnections(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    void emitTempDecl(SignalCode* code, std::string& text) override;
    void emitConnectionCode(SignalCode* code, std::string& text, int32_t part) override;
    VisObj* findConnection(std::string_view name) override;
    std::string getOtherEnd(std::string_view name) override;
    int getTempIndex() override { return tempIndex; }
    std::string getTempName() override { return tempAssign; }
    void check() override;
    void emitSignalFlow(SignalCode* code, std::string& text) override;
    int16_t getType() const override { return VisType::SigCon; }
    platform::Rect getRect(const ViewState& view) override;

    int16_t declaredPoints = 0;
    platform::Point posA{0, 0};
    platform::Point posB{100, 100};
    int32_t width = 1;
    int32_t colour = 0;
    std::string endA;
    std::string endB;
    // "$<end> = " while an output end is written through a temporary.
    std::string tempAssign;
    // Above 0: an arrow head at the second end, and the direction is fixed.
    int16_t directed = 0;
    uint8_t junctionStart = 0;
    std::unique_ptr<RoutePoint> points;
    // 1 while the connection still writes its own assignment.
    int16_t pending = 1;
    // The number of the temporary variable the connection uses; -1 for none.
    int16_t tempIndex = -1;

private:
    void drawArrowHead(platform::Dc& dc, platform::Point from) const;
    void writeAssignment(SignalCode& code);
};
