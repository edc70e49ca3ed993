# The recent-files menu component (Qt menu, INI storage).
if(VM_WITH_QT)
  add_library(vm_recent STATIC ${CMAKE_CURRENT_LIST_DIR}/RecentFiles.cpp)
  set_target_properties(vm_recent PROPERTIES AUTOMOC ON)
  target_include_directories(vm_recent PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vm_recent PUBLIC vm_ini Qt6::Widgets)
endif()
