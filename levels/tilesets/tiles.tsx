<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="40" tileheight="40" tilecount="9" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0" type="ground">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-5.svg"/>
 </tile>
 <tile id="1" type="ground">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-5.svg"/>
 </tile>
 <tile id="2" type="stone">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-3.svg"/>
 </tile>
 <tile id="3" type="sticky_wall">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-stick_left.svg"/>
 </tile>
 <tile id="4" type="ground">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-5.svg"/>
 </tile>
 <tile id="5" type="brick">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-6.svg"/>
 </tile>
 <tile id="6" type="coin">
  <image width="40" height="40" source="../../assets/atlas/tile-6.svg"/>
 </tile>
 <tile id="7" type="invisible_solid">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-bot.svg"/>
 </tile>
 <tile id="8" type="invisible_empty">
  <image width="40" height="40" source="../../assets/atlas/tile_top.svg"/>
 </tile>
</tileset>
