#!/usr/bin/env python3
"""Turns a round drawn as text into the Tiled map the build compiles.

A layout file has three kinds of line:

    name Map1                      the map's stored name
    legend <char> <key> [p=v ...]  <char> on the map places an object of catalogue key <key>;
                                   p=v are its custom properties (extend_*, link_map, link_tile_x,
                                   link_tile_y as numbers or text, code as JSON up to the line's end)
    map                            every following line is one row of the grid, top row first

Tile characters: '.' or ' ' empty, '#' ground, '%' ground that ice and deep snow lay sheets on,
'=' sticky wall, 'B' brick, 'o' coin, 's' loose stone, 'x' invisible solid, '~' invisible and
passable. An object character stands on the object's lower-left cell, which stays empty (an
object that should be solid, a springboard or a box, makes its own cells solid in play).

    tools/level_layout/layout_to_tmx.py levels/layouts/Map1.txt levels/Map1.tmx
"""
import json
import sys
from xml.sax.saxutils import quoteattr

TILE_IDS = {'#': 0, '%': 4, '=': 3, 'B': 5, 'o': 6, 's': 2, 'x': 7, '~': 8}
OBJECT_KEYS = [
    'area_jump', 'area_slip', 'area_slow', 'arrow_down', 'arrow_left', 'arrow_right', 'arrow_up', 'bat', 'box',
    'brick', 'brick2', 'end', 'event', 'fire_down', 'fire_left', 'fire_right', 'fire_up', 'fragile', 'highjump',
    'image_house_top_1', 'image_house_top_2', 'image_house_top_3', 'image_pipe', 'image_tree_1', 'image_tree_2',
    'line1', 'line2', 'line3', 'line4', 'notification', 'save', 'start', 'stompo_left', 'stompo_right',
    'teleport_x', 'teleport_y', 'thorn', 'tile_move', 'tile_move2', 'trap_down_tile', 'trap_down_tile2',
]
TILE = 40
OBJECT_FIRST_GID = 101
INT_PROPERTIES = {'extend_left', 'extend_right', 'extend_bottom', 'extend_top', 'link_tile_x', 'link_tile_y'}


def parse_legend(rest, where):
    parts = rest.split(None, 2)
    if len(parts) < 2 or len(parts[0]) != 1:
        sys.exit(f'{where}: expected "legend <char> <key> [property=value ...]"')
    char, key = parts[0], parts[1]
    if key not in OBJECT_KEYS:
        sys.exit(f'{where}: unknown object key {key!r}')
    if char in TILE_IDS or char in '. ':
        sys.exit(f'{where}: {char!r} is a tile character')
    props = {}
    tail = parts[2] if len(parts) > 2 else ''
    while tail:
        name, _, value = tail.partition('=')
        name = name.strip()
        if name == 'code':
            json.loads(value)  # a broken command should stop the build of the map, not the game
            props[name] = value.strip()
            break
        value, _, tail = value.strip().partition(' ')
        props[name] = value
        tail = tail.strip()
    return char, key, props


def read_layout(path):
    name, legend, rows = None, {}, None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            where = f'{path}:{number}'
            if rows is not None:
                rows.append(line)
                continue
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            word, _, rest = line.partition(' ')
            if word == 'name':
                name = rest.strip()
            elif word == 'legend':
                char, key, props = parse_legend(rest.strip(), where)
                # A second meaning for a letter would silently repaint every cell of the first.
                if char in legend:
                    sys.exit(f'{where}: {char!r} is in the legend already, as {legend[char][0]}')
                legend[char] = (key, props)
            elif word == 'map':
                rows = []
            else:
                sys.exit(f'{where}: expected name, legend or map')
    if name is None or not rows:
        sys.exit(f'{path}: needs a name and a map')
    while rows and not rows[-1].strip():
        rows.pop()
    return name, legend, rows


def build(name, legend, rows):
    width = max(len(r) for r in rows)
    height = len(rows)
    tiles, objects = [], []
    for top, row in enumerate(rows):
        row = row.ljust(width, '.')
        line = []
        for column, char in enumerate(row):
            if char in TILE_IDS:
                line.append(TILE_IDS[char] + 1)
                continue
            line.append(0)
            if char in '. ':
                continue
            if char not in legend:
                sys.exit(f'row {top + 1}, column {column + 1}: {char!r} is neither a tile nor in the legend')
            key, props = legend[char]
            objects.append((key, props, column, top))
        tiles.append(line)
    return width, height, tiles, objects


def write_tmx(out, name, width, height, tiles, objects):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
        f'width="{width}" height="{height}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" '
        f'nextlayerid="3" nextobjectid="{len(objects) + 1}">',
        ' <properties>',
        f'  <property name="name" value={quoteattr(name)}/>',
        ' </properties>',
        ' <tileset firstgid="1" source="tilesets/tiles.tsx"/>',
        f' <tileset firstgid="{OBJECT_FIRST_GID}" source="tilesets/objects.tsx"/>',
        f' <layer id="1" name="tiles" width="{width}" height="{height}">',
        '  <data encoding="csv">',
    ]
    for i, row in enumerate(tiles):
        lines.append(','.join(str(t) for t in row) + (',' if i + 1 < len(tiles) else ''))
    lines += ['</data>', ' </layer>', ' <objectgroup id="2" name="objects">']
    for number, (key, props, column, top) in enumerate(objects, 1):
        gid = OBJECT_FIRST_GID + OBJECT_KEYS.index(key)
        # Tile objects stand on their y: the bottom edge of the anchor cell.
        attrs = (f'id="{number}" type="{key}" gid="{gid}" x="{column * TILE}" y="{(top + 1) * TILE}" '
                 f'width="{TILE}" height="{TILE}"')
        if not props:
            lines.append(f'  <object {attrs}/>')
            continue
        lines.append(f'  <object {attrs}>')
        lines.append('   <properties>')
        for prop, value in props.items():
            kind = ' type="int"' if prop in INT_PROPERTIES else ''
            lines.append(f'    <property name="{prop}"{kind} value={quoteattr(value)}/>')
        lines.append('   </properties>')
        lines.append('  </object>')
    lines += [' </objectgroup>', '</map>', '']
    with open(out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: layout_to_tmx.py <layout.txt> <out.tmx>')
    name, legend, rows = read_layout(sys.argv[1])
    width, height, tiles, objects = build(name, legend, rows)
    write_tmx(sys.argv[2], name, width, height, tiles, objects)


if __name__ == '__main__':
    main()
