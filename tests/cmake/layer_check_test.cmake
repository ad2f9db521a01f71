cmake_minimum_required(VERSION 3.25)
# The layer check on crafted graphs: run with cmake -P. Each case names the graph's targets with
# their folders and what they link, and the messages the check must give (by pattern, in order).
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeltoTargetGraph.cmake")

function(expect_layers case nodes)
  velto_layer_violations("${nodes}" messages)
  set(VELTO_LAYER_FOLDER_LINKS "${VELTO_LAYER_FOLDER_LINKS}" PARENT_SCOPE)
  list(LENGTH messages found)
  list(LENGTH ARGN expected)
  if(NOT found EQUAL expected)
    list(JOIN messages "\n  " text)
    message(FATAL_ERROR "${case}: expected ${expected} message(s), got ${found}:\n  ${text}")
  endif()
  foreach(pattern IN LISTS ARGN)
    list(POP_FRONT messages message)
    if(NOT message MATCHES "${pattern}")
      message(FATAL_ERROR "${case}: '${message}' does not match '${pattern}'")
    endif()
  endforeach()
endfunction()

# The project's own table: the renderer over the network model, the controls over the map's
# client, and Qt from outside (no folder, so never checked itself).
set(VELTO_GRAPH_DIR_model_records model)
set(VELTO_GRAPH_DIR_network app/model/network)
set(VELTO_GRAPH_EDGES_network model_records Qt6::Gui)
set(VELTO_GRAPH_DIR_renderer map/core/render)
set(VELTO_GRAPH_EDGES_renderer network Qt6::Gui)
set(VELTO_GRAPH_DIR_controls app/widgets/controls)
set(VELTO_GRAPH_EDGES_controls renderer Qt6::Widgets)
set(VELTO_GRAPH_EDGES_Qt6::Widgets Qt6::Gui)
foreach(library model_records network renderer controls)
  set(VELTO_GRAPH_LIBRARY_${library} TRUE)
endforeach()
set(kept "model_records;network;renderer;controls;Qt6::Widgets;Qt6::Gui")
expect_layers("links downward" "${kept}")
foreach(link "app/model -> model" "map/core -> app/model" "app/widgets -> map/core")
  if(NOT link IN_LIST VELTO_LAYER_FOLDER_LINKS)
    message(FATAL_ERROR "links downward: '${link}' missing from the folder links '${VELTO_LAYER_FOLDER_LINKS}'")
  endif()
endforeach()

# The renderer reaching up into the shared controls: named with both folders and layers, and the
# widgets it brings in named with the way they come.
set(VELTO_GRAPH_EDGES_renderer network controls Qt6::Gui)
expect_layers("upward link" "${kept}"
  "^renderer \\(map/core, layer map-core\\) links controls \\(app/widgets, layer shared-gui\\)"
  "^renderer \\(map/core\\) links Qt Widgets \\(renderer -> controls -> Qt6::Widgets\\)"
  "^the folders link in a cycle: map/core -> app/widgets -> map/core$")
set(VELTO_GRAPH_EDGES_renderer network Qt6::Gui)

# Widgets below the widget layers, directly and through a library of the same folder; a program
# of such a folder is not a library and may show a window.
set(VELTO_GRAPH_DIR_geo_helper map/geo)
set(VELTO_GRAPH_LIBRARY_geo_helper TRUE)
set(VELTO_GRAPH_EDGES_geo_helper Qt6::Widgets)
set(VELTO_GRAPH_DIR_geo map/geo)
set(VELTO_GRAPH_LIBRARY_geo TRUE)
set(VELTO_GRAPH_EDGES_geo geo_helper)
set(VELTO_GRAPH_DIR_geo_tool map/geo)
set(VELTO_GRAPH_EDGES_geo_tool Qt6::Widgets)
expect_layers("widgets below the gui" "geo;geo_helper;geo_tool;Qt6::Widgets"
  "^geo \\(map/geo\\) links Qt Widgets \\(geo -> geo_helper -> Qt6::Widgets\\)"
  "^geo_helper \\(map/geo\\) links Qt Widgets")

# The deepest folder of the table decides: app/editing lies below app, so the window may link
# the editing but not the other way round.
set(VELTO_GRAPH_DIR_window app)
set(VELTO_GRAPH_DIR_editing app/editing)
set(VELTO_GRAPH_EDGES_window editing)
expect_layers("sub-folder below its parent" "window;editing")
set(VELTO_GRAPH_EDGES_editing window)
expect_layers("sub-folder above its parent" "window;editing"
  "^editing \\(app/editing, layer editing\\) links window \\(app, layer window\\)"
  "^the folders link in a cycle: (app -> app/editing -> app|app/editing -> app -> app/editing)$")

# Two folders of one layer may not link each other, and a target outside every folder of the
# table is named.
set(VELTO_LAYERS "base core low" "middle core left right" "top gui high")
set(VELTO_GRAPH_DIR_l low)
set(VELTO_GRAPH_DIR_a left)
set(VELTO_GRAPH_EDGES_a l b)
set(VELTO_GRAPH_DIR_b right)
set(VELTO_GRAPH_DIR_stray elsewhere/deep)
expect_layers("sideways link" "l;a;b;stray"
  "^a \\(left, layer middle\\) links b \\(right, layer middle\\)"
  "^stray \\(elsewhere/deep\\) lies in no folder of the layer table")

# The layout table names each folder's libraries and the folders they link, tools left out.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeltoTargetGraph.cmake")
velto_layer_violations("${kept}" messages)
velto_layout_table("${kept}" table)
foreach(row "| network-model | core | app/model/ | `network` | model/ |"
    "| shared-gui | gui | app/widgets/ | `controls` | map/core/ |" "| records | core | model/ | `model_records` |  |")
  string(FIND "${table}" "${row}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "layout table: no row '${row}' in\n${table}")
  endif()
endforeach()
if(table MATCHES "tests/")
  message(FATAL_ERROR "layout table: the tools layers are shown:\n${table}")
endif()
