cmake_minimum_required(VERSION 3.25)
# The target-graph check finds cycles and only cycles: run with cmake -P.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeltoTargetGraph.cmake")

function(expect_cycle nodes expected)
  velto_graph_find_cycle("${nodes}" cycle)
  if(NOT cycle STREQUAL expected)
    message(FATAL_ERROR "nodes ${nodes}: expected cycle '${expected}', found '${cycle}'")
  endif()
endfunction()

# A chain with a shared leaf and an edge to an outside library has no cycle.
set(VELTO_GRAPH_EDGES_app model_user geo Qt6::Widgets)
set(VELTO_GRAPH_EDGES_model_user model geo)
set(VELTO_GRAPH_EDGES_geo model Qt6::Core)
set(VELTO_GRAPH_EDGES_model Qt6::Core)
expect_cycle("app;model_user;geo;model" "")

# The network model uses the geodesy and the renderer uses the network model: fine until the
# geodesy links the renderer.
set(VELTO_GRAPH_EDGES_renderer model_user)
expect_cycle("app;model_user;geo;model;renderer" "")
set(VELTO_GRAPH_EDGES_geo model renderer)
expect_cycle("app;model_user;geo;model;renderer" "model_user -> geo -> renderer -> model_user")

# A target that links itself, and a cycle reached only through a node outside it.
set(VELTO_GRAPH_EDGES_self self)
expect_cycle("self" "self -> self")
set(VELTO_GRAPH_EDGES_entry loop_a)
set(VELTO_GRAPH_EDGES_loop_a loop_b)
set(VELTO_GRAPH_EDGES_loop_b loop_a)
expect_cycle("entry;loop_a;loop_b" "loop_a -> loop_b -> loop_a")
