<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="objects" tilewidth="200" tileheight="160" tilecount="41" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0" type="area_jump">
  <image width="40" height="40" source="../../assets/atlas/drimo_area_jump.svg"/>
 </tile>
 <tile id="1" type="area_slip">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-slip.svg"/>
 </tile>
 <tile id="2" type="area_slow">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-slow.svg"/>
 </tile>
 <tile id="3" type="arrow_down">
  <image width="40" height="40" source="../../assets/atlas/drimo_arrow_down.svg"/>
 </tile>
 <tile id="4" type="arrow_left">
  <image width="40" height="40" source="../../assets/atlas/drimo_arrow_left.svg"/>
 </tile>
 <tile id="5" type="arrow_right">
  <image width="40" height="40" source="../../assets/atlas/drimo_arrow_right.svg"/>
 </tile>
 <tile id="6" type="arrow_up">
  <image width="40" height="40" source="../../assets/atlas/drimo_arrow_up.svg"/>
 </tile>
 <tile id="7" type="bat">
  <image width="40" height="40" source="../../assets/atlas/enemy-02_move_stand01.svg"/>
 </tile>
 <tile id="8" type="box">
  <image width="40" height="40" source="../../assets/atlas/drimo_box.svg"/>
 </tile>
 <tile id="9" type="brick">
  <image width="120" height="40" source="../../assets/atlas/drimo_brick.svg"/>
 </tile>
 <tile id="10" type="brick2">
  <image width="120" height="40" source="../../assets/atlas/drimo_brick2.svg"/>
 </tile>
 <tile id="11" type="end">
  <image width="80" height="80" source="../../assets/atlas/drimo_end_pipe.svg"/>
 </tile>
 <tile id="12" type="event">
  <image width="40" height="40" source="../../assets/files/mapeditor/drimo/drimo_end.svg"/>
 </tile>
 <tile id="13" type="fire_down">
  <image width="40" height="40" source="../../assets/files/mapeditor/drimo/drimo_fire.svg"/>
 </tile>
 <tile id="14" type="fire_left">
  <image width="40" height="40" source="../../assets/files/mapeditor/drimo/drimo_fire.svg"/>
 </tile>
 <tile id="15" type="fire_right">
  <image width="40" height="40" source="../../assets/files/mapeditor/drimo/drimo_fire.svg"/>
 </tile>
 <tile id="16" type="fire_up">
  <image width="40" height="40" source="../../assets/files/mapeditor/drimo/drimo_fire.svg"/>
 </tile>
 <tile id="17" type="fragile">
  <image width="40" height="40" source="../../assets/atlas/drimo_fragile.svg"/>
 </tile>
 <tile id="18" type="highjump">
  <image width="40" height="40" source="../../assets/atlas/jumpX2_push.svg"/>
 </tile>
 <tile id="19" type="image_house_top_1">
  <image width="160" height="120" source="../../assets/atlas/drimo_image_house_top_1.svg"/>
 </tile>
 <tile id="20" type="image_house_top_2">
  <image width="120" height="120" source="../../assets/atlas/drimo_image_house_top_2.svg"/>
 </tile>
 <tile id="21" type="image_house_top_3">
  <image width="200" height="160" source="../../assets/atlas/drimo_image_house_top_3.svg"/>
 </tile>
 <tile id="22" type="image_pipe">
  <image width="80" height="120" source="../../assets/atlas/drimo_image_pipe.svg"/>
 </tile>
 <tile id="23" type="image_tree_1">
  <image width="80" height="120" source="../../assets/atlas/drimo_image_tree_1.svg"/>
 </tile>
 <tile id="24" type="image_tree_2">
  <image width="120" height="160" source="../../assets/atlas/drimo_image_tree_2.svg"/>
 </tile>
 <tile id="25" type="line1">
  <image width="40" height="40" source="../../assets/atlas/drimo_line1.svg"/>
 </tile>
 <tile id="26" type="line2">
  <image width="40" height="40" source="../../assets/atlas/drimo_line1.svg"/>
 </tile>
 <tile id="27" type="line3">
  <image width="40" height="40" source="../../assets/atlas/drimo_line3.svg"/>
 </tile>
 <tile id="28" type="line4">
  <image width="40" height="40" source="../../assets/atlas/drimo_line3.svg"/>
 </tile>
 <tile id="29" type="notification">
  <image width="40" height="80" source="../../assets/atlas/drimo_sign.svg"/>
 </tile>
 <tile id="30" type="save">
  <image width="40" height="40" source="../../assets/atlas/drimo_save_velk.svg"/>
 </tile>
 <tile id="31" type="start">
  <image width="40" height="80" source="../../assets/atlas/drimo_start.svg"/>
 </tile>
 <tile id="32" type="stompo_left">
  <image width="40" height="80" source="../../assets/atlas/enemy-01_move_run01.svg"/>
 </tile>
 <tile id="33" type="stompo_right">
  <image width="40" height="80" source="../../assets/atlas/enemy-01_move_run01.svg"/>
 </tile>
 <tile id="34" type="teleport_x">
  <image width="40" height="40" source="../../assets/atlas/drimo_teleport.svg"/>
 </tile>
 <tile id="35" type="teleport_y">
  <image width="40" height="40" source="../../assets/atlas/drimo_teleport.svg"/>
 </tile>
 <tile id="36" type="thorn">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-thorn.svg"/>
 </tile>
 <tile id="37" type="tile_move">
  <image width="80" height="40" source="../../assets/atlas/tile_move.svg"/>
 </tile>
 <tile id="38" type="tile_move2">
  <image width="80" height="80" source="../../assets/atlas/tile_move2.svg"/>
 </tile>
 <tile id="39" type="trap_down_tile">
  <image width="40" height="40" source="../../assets/atlas/velk_tile-3.svg"/>
 </tile>
 <tile id="40" type="trap_down_tile2">
  <image width="80" height="80" source="../../assets/atlas/velk_tile-3.svg"/>
 </tile>
</tileset>
