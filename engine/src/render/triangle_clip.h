#pragma once
// Cuts triangles to the drawing surface and into small pieces before they reach SDL. SDL's
// software rasteriser crashes on triangles that reach far past the surface (a background wider
// than the screen is the everyday case) and drifts its texture coordinates across large ones,
// which shows as a wedge of the wrong part of the picture. Splitting is exact for our 2D
// drawing: coordinates vary linearly across a triangle.
#include <SDL.h>

#include <vector>

namespace engine {

// True when the triangle lies within bounds and needs no cut.
bool triangleInside(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& bounds);

// The part of triangle (a, b, c) inside bounds, as a convex polygon (empty when none), with
// colours and texture coordinates interpolated along the cut edges.
void clipTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& bounds,
                  std::vector<SDL_Vertex>& polygon);

// Splits a convex polygon into triangles no edge of which is longer than maxEdge pixels, and
// appends them to out, three vertices each.
void splitIntoSmallTriangles(const std::vector<SDL_Vertex>& polygon, float maxEdge, std::vector<SDL_Vertex>& out);

} // namespace engine
