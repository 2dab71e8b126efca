/*
 * Builds rectangle geometry for meshes: AddRectangle appends four corners and two triangles,
 * AddBorders turns a border box into up to four such rectangles, and ClipRectangles reads a mesh
 * of such rectangles back four vertices at a time and re-emits each one cut to an area.
 */
#include "ui/doc/mesh.h"

#include <algorithm>

namespace doc {

void AddRectangle(Mesh& mesh, Rectanglef rect, ColourbPremultiplied colour, Rectanglef uv) {
  // A zero or negative extent adds nothing, so ClipRectangles drops any rectangle wholly outside
  // its area, because its cut comes out inverted.
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // Indices are offset by the vertices already present, so many rectangles share one mesh: the
  // second rectangle gets 4, 5, 6, 4, 6, 7.
  const int base = static_cast<int>(mesh.vertices.size());
  mesh.vertices.push_back({rect.p0, colour, uv.p0});
  mesh.vertices.push_back({{rect.p1.x, rect.p0.y}, colour, {uv.p1.x, uv.p0.y}});
  mesh.vertices.push_back({rect.p1, colour, uv.p1});
  mesh.vertices.push_back({{rect.p0.x, rect.p1.y}, colour, {uv.p0.x, uv.p1.y}});
  for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + i);
}

void AddBorders(Mesh& mesh, Vector2f origin, Vector2f size, const float widths[4],
                const ColourbPremultiplied colours[4]) {
  const float top = widths[0], right = widths[1], bottom = widths[2], left = widths[3];
  const float x0 = origin.x, y0 = origin.y, x1 = origin.x + size.x, y1 = origin.y + size.y;
  // Right and left are shortened by top and bottom so corners are not drawn twice: at (0, 0), size
  // 100x50 and all widths 2, the left side runs from y 2 to 48.
  const Rectanglef sides[4] = {
      {{x0, y0}, {x1, y0 + top}},
      {{x1 - right, y0 + top}, {x1, y1 - bottom}},
      {{x0, y1 - bottom}, {x1, y1}},
      {{x0, y0 + top}, {x0 + left, y1 - bottom}},
  };
  for (int i = 0; i < 4; ++i) {
    if (widths[i] <= 0 || colours[i].alpha == 0) continue;
    AddRectangle(mesh, sides[i], colours[i]);
  }
}

void ClipRectangles(const Mesh& mesh, Rectanglef area, Mesh& out) {
  // Vertex 0 of each quad is its top-left and vertex 2 its bottom-right; a trailing group of fewer
  // than four vertices is skipped, and the output keeps only the first vertex's colour, with
  // default texture coordinates.
  for (std::size_t quad = 0; quad + 3 < mesh.vertices.size(); quad += 4) {
    const Vertex& top_left = mesh.vertices[quad];
    const Vertex& bottom_right = mesh.vertices[quad + 2];
    const Rectanglef cut{{std::max(top_left.position.x, area.p0.x), std::max(top_left.position.y, area.p0.y)},
                         {std::min(bottom_right.position.x, area.p1.x), std::min(bottom_right.position.y, area.p1.y)}};
    AddRectangle(out, cut, top_left.colour);
  }
}

}  // namespace doc
