# Checks of the project's target graph, run at the end of every configure (so in CI too):
# - no cycle among the project's targets (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES);
# - each folder's targets link only targets of their own folder or of folders of a lower layer
#   (so the folders form no cycle either);
# - no target of a layer without widgets links Qt Widgets, directly or through others.
# The configure fails naming the offending link. It writes the layer table with each folder's
# libraries and the folders they link to layout-links.md in the build folder, and a full build
# stops when README's "Layout" table differs from it.

# The layers, lowest first: "<layer> <kind> <folders...>". A target belongs to the deepest folder
# listed that holds its CMakeLists (epanet/legacy is epanet, app/editing is not app). Folders of
# one layer may not link each other. Kind "core" forbids Qt Widgets, "gui" allows them; "tools"
# (tests, benchmarks) may link everything below.
set(VELTO_LAYERS
  "files core files"
  "records core model"
  "configuration core config"
  "units core units"
  "engine core epanet"
  "simulation core simulation"
  "store core store"
  "database-api core store/http"
  "map-server core map_server"
  "tunnel core tunnel"
  "import core import/epanet_js"
  "geodesy core map/geo"
  "network-model core app/model"
  "database-client core app/projects_client"
  "editing core app/editing"
  "map-core core map/core"
  "map-transport core map_server/transport"
  "shared-gui gui app/widgets"
  "map-widgets gui map/widgets"
  "tunnel-gui gui app/tunnel"
  "simulation-gui gui app/simulation"
  "projects gui app/projects"
  "window gui app"
  "tests tools tests"
  "benchmarks tools bench")

# velto_graph_find_cycle(<nodes> <out> [<prefix>]): the edges of node N are the list <prefix>N,
# VELTO_GRAPH_EDGES_N by default (edges to names outside <nodes> are ignored). Sets <out> to one
# cycle written "a -> b -> a", or to an empty string when the graph has none.
function(velto_graph_find_cycle nodes out)
  set(prefix VELTO_GRAPH_EDGES_)
  if(ARGC GREATER 2)
    set(prefix "${ARGV2}")
  endif()
  set(remaining ${nodes})
  # Peel off nodes without an edge into the remaining ones; what cannot be peeled lies on or
  # leads into a cycle.
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    set(kept)
    foreach(node IN LISTS remaining)
      set(blocked FALSE)
      foreach(next IN LISTS ${prefix}${node})
        if(next IN_LIST remaining)
          set(blocked TRUE)
          break()
        endif()
      endforeach()
      if(blocked)
        list(APPEND kept ${node})
      else()
        set(changed TRUE)
      endif()
    endforeach()
    set(remaining ${kept})
  endwhile()
  if(NOT remaining)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  # Every remaining node has an edge into the remaining ones: walk them until a node repeats.
  list(GET remaining 0 node)
  set(path)
  while(NOT node IN_LIST path)
    list(APPEND path ${node})
    foreach(next IN LISTS ${prefix}${node})
      if(next IN_LIST remaining)
        set(node ${next})
        break()
      endif()
    endforeach()
  endwhile()
  list(FIND path ${node} first)
  list(SUBLIST path ${first} -1 cycle)
  list(APPEND cycle ${node})
  list(JOIN cycle " -> " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()


# velto_layer_of(<dir> <out_folder> <out_index> <out_kind>): the folder of the layer table that
# holds <dir> (relative to the project), its layer's position and kind; empty when none does.
function(velto_layer_of dir out_folder out_index out_kind)
  set(best_folder "")
  set(best_index "")
  set(best_kind "")
  set(index 0)
  foreach(row IN LISTS VELTO_LAYERS)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(POP_FRONT fields name kind)
    foreach(folder IN LISTS fields)
      string(LENGTH "${folder}" length)
      string(LENGTH "${best_folder}" best_length)
      if((dir STREQUAL folder OR dir MATCHES "^${folder}/") AND length GREATER best_length)
        set(best_folder "${folder}")
        set(best_index ${index})
        set(best_kind ${kind})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_folder} "${best_folder}" PARENT_SCOPE)
  set(${out_index} "${best_index}" PARENT_SCOPE)
  set(${out_kind} "${best_kind}" PARENT_SCOPE)
endfunction()

# velto_layer_violations(<nodes> <out>): checks a graph against VELTO_LAYERS. For each node N,
# VELTO_GRAPH_EDGES_N lists what it links, VELTO_GRAPH_DIR_N its folder relative to the project
# (unset for targets from outside, which are not checked; the project's top folder holds only
# build tooling, which is not checked either) and VELTO_GRAPH_LIBRARY_N is true for a library.
# Sets <out> to one message per offending link (empty when the graph keeps the layers), and
# VELTO_LAYER_FOLDER_LINKS in the caller to the links between folders, "from -> to" each.
function(velto_layer_violations nodes out)
  set(messages)
  set(folders)
  set(folder_links)
  foreach(node IN LISTS nodes)
    if(NOT DEFINED VELTO_GRAPH_DIR_${node} OR VELTO_GRAPH_DIR_${node} STREQUAL "")
      continue()
    endif()
    velto_layer_of("${VELTO_GRAPH_DIR_${node}}" folder index kind)
    if(folder STREQUAL "")
      list(APPEND messages "${node} (${VELTO_GRAPH_DIR_${node}}) lies in no folder of the layer table")
      continue()
    endif()
    list(APPEND folders "${folder}")
    foreach(item IN LISTS VELTO_GRAPH_EDGES_${node})
      if(NOT DEFINED VELTO_GRAPH_DIR_${item} OR VELTO_GRAPH_DIR_${item} STREQUAL "")
        continue()
      endif()
      velto_layer_of("${VELTO_GRAPH_DIR_${item}}" item_folder item_index item_kind)
      if(item_folder STREQUAL folder OR item_folder STREQUAL "")
        continue()
      endif()
      list(APPEND folder_links "${folder} -> ${item_folder}")
      string(MAKE_C_IDENTIFIER "${folder}" folder_id)
      list(APPEND _velto_folder_edges_${folder_id} "${item_folder}")
      if(NOT item_index LESS index)
        list(GET VELTO_LAYERS ${index} row)
        list(GET VELTO_LAYERS ${item_index} item_row)
        string(REGEX MATCH "^[^ ]+" layer "${row}")
        string(REGEX MATCH "^[^ ]+" item_layer "${item_row}")
        list(APPEND messages "${node} (${folder}, layer ${layer}) links ${item} (${item_folder}, layer ${item_layer}): a folder links only folders of lower layers")
      endif()
    endforeach()
    if(kind STREQUAL "core" AND VELTO_GRAPH_LIBRARY_${node})
      # Breadth first through what it links, keeping the way there for the message.
      set(seen ${node})
      set(queue ${node})
      set(way_${node} ${node})
      while(queue)
        list(POP_FRONT queue current)
        foreach(next IN LISTS VELTO_GRAPH_EDGES_${current})
          if(next IN_LIST seen)
            continue()
          endif()
          list(APPEND seen ${next})
          set(way_${next} ${way_${current}} ${next})
          if(next MATCHES "^Qt6?::Widgets$")
            list(JOIN way_${next} " -> " way)
            list(APPEND messages "${node} (${folder}) links Qt Widgets (${way}), which only the gui layers may")
            set(queue)
            break()
          endif()
          list(APPEND queue ${next})
        endforeach()
      endwhile()
    endif()
  endforeach()
  # Strict layers leave no cycle among the folders; this names one should the table allow it.
  list(REMOVE_DUPLICATES folders)
  set(folder_ids)
  foreach(folder IN LISTS folders)
    string(MAKE_C_IDENTIFIER "${folder}" folder_id)
    list(APPEND folder_ids ${folder_id})
    set(_velto_folder_name_${folder_id} "${folder}")
    set(ids)
    foreach(next IN LISTS _velto_folder_edges_${folder_id})
      string(MAKE_C_IDENTIFIER "${next}" next_id)
      list(APPEND ids ${next_id})
    endforeach()
    set(_velto_folder_ids_${folder_id} ${ids})
  endforeach()
  velto_graph_find_cycle("${folder_ids}" cycle _velto_folder_ids_)
  if(cycle)
    string(REPLACE " -> " ";" cycle_ids "${cycle}")
    set(cycle_folders)
    foreach(id IN LISTS cycle_ids)
      list(APPEND cycle_folders "${_velto_folder_name_${id}}")
    endforeach()
    list(JOIN cycle_folders " -> " cycle)
    list(APPEND messages "the folders link in a cycle: ${cycle}")
  endif()
  list(REMOVE_DUPLICATES folder_links)
  set(${out} "${messages}" PARENT_SCOPE)
  set(VELTO_LAYER_FOLDER_LINKS "${folder_links}" PARENT_SCOPE)
endfunction()

# The targets defined in a directory and below it.
function(_velto_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _velto_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The items a target links, generator expressions other than $<LINK_ONLY:...> left out.
function(_velto_link_items target out)
  get_target_property(type ${target} TYPE)
  set(raw)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND raw ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND raw ${interface})
  endif()
  set(items)
  foreach(item IN LISTS raw)
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      list(APPEND items ${CMAKE_MATCH_1})
    elseif(NOT item MATCHES "\\$<")
      list(APPEND items ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES items)
  set(${out} ${items} PARENT_SCOPE)
endfunction()

function(velto_check_target_graph)
  _velto_collect_targets("${PROJECT_SOURCE_DIR}" all)
  set(nodes)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY")
      list(APPEND nodes ${target})
    endif()
  endforeach()
  foreach(target IN LISTS nodes)
    _velto_link_items(${target} items)
    set(VELTO_GRAPH_EDGES_${target} ${items})
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
    set(VELTO_GRAPH_DIR_${target} "${folder}")
    get_target_property(type ${target} TYPE)
    # Object libraries are the compiled resources and the test objects, never linked on their own.
    if(type MATCHES "LIBRARY$" AND NOT type STREQUAL "OBJECT_LIBRARY")
      set(VELTO_GRAPH_LIBRARY_${target} TRUE)
    endif()
  endforeach()

  velto_graph_find_cycle("${nodes}" cycle)
  if(cycle)
    message(FATAL_ERROR "The project's targets link in a cycle: ${cycle}")
  endif()

  velto_layer_violations("${nodes}" messages)
  if(messages)
    list(JOIN messages "\n  " text)
    message(FATAL_ERROR "The targets break the layers (cmake/VeltoTargetGraph.cmake, VELTO_LAYERS):\n  ${text}")
  endif()
  velto_layout_table("${nodes}" table)
  file(WRITE "${CMAKE_BINARY_DIR}/layout-links.md" "${table}")
  # A fuzz build holds only some of the libraries, so only the full builds check README.
  if(VELTO_LAYOUT_README AND NOT VELTO_FUZZ)
    velto_check_layout_readme("${table}" "${VELTO_LAYOUT_README}")
  endif()
endfunction()

# velto_layout_table(<nodes> <out>): the layer table with each folder's libraries and the folders
# they link (VELTO_LAYER_FOLDER_LINKS), as the Markdown table README's "Layout" shows. The tools
# layers (tests, benchmarks) are left out.
function(velto_layout_table nodes out)
  set(text "| Layer | Kind | Folder | Libraries | Links folders |\n| --- | --- | --- | --- | --- |\n")
  foreach(row IN LISTS VELTO_LAYERS)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(POP_FRONT fields name kind)
    if(kind STREQUAL "tools")
      continue()
    endif()
    foreach(folder IN LISTS fields)
      set(libraries)
      foreach(node IN LISTS nodes)
        if(VELTO_GRAPH_LIBRARY_${node} AND DEFINED VELTO_GRAPH_DIR_${node})
          velto_layer_of("${VELTO_GRAPH_DIR_${node}}" node_folder index node_kind)
          if(node_folder STREQUAL folder)
            list(APPEND libraries "${node}")
          endif()
        endif()
      endforeach()
      set(targets)
      foreach(link IN LISTS VELTO_LAYER_FOLDER_LINKS)
        if(link MATCHES "^${folder} -> (.*)$")
          list(APPEND targets "${CMAKE_MATCH_1}/")
        endif()
      endforeach()
      list(SORT libraries)
      list(SORT targets)
      list(TRANSFORM libraries PREPEND "`")
      list(TRANSFORM libraries APPEND "`")
      list(JOIN libraries ", " library_text)
      list(JOIN targets ", " links)
      string(APPEND text "| ${name} | ${kind} | ${folder}/ | ${library_text} | ${links} |\n")
    endforeach()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# velto_check_layout_readme(<table> <readme>): the table between the lines
# "<!-- layout table: begin -->" and "<!-- layout table: end -->" of <readme> must be <table>.
function(velto_check_layout_readme table readme)
  file(READ "${readme}" text)
  string(FIND "${text}" "<!-- layout table: begin -->\n" begin)
  string(FIND "${text}" "<!-- layout table: end -->" end)
  if(begin EQUAL -1 OR end EQUAL -1)
    message(FATAL_ERROR "${readme} has no layout table between its begin and end lines")
  endif()
  math(EXPR begin "${begin} + 29")
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} shown)
  if(NOT shown STREQUAL table)
    message(FATAL_ERROR "The layout table of ${readme} no longer matches the target graph: copy "
      "${CMAKE_BINARY_DIR}/layout-links.md between its begin and end lines.")
  endif()
endfunction()
