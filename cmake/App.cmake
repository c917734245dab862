# The app code: one shared library that holds the logic, the view models and
# every view, and backs the app's QML module "Vantrel.Pantrix".
# Sources and QML files are picked up from the three source roots.
set(APP_SOURCE_ROOTS vantrel_core vantrel_auth vantrel_pantrix)

set(APP_SOURCES)
set(APP_QML_FILES)
set(APP_RESOURCES)
set(APP_INCLUDE_DIRS)
foreach(root ${APP_SOURCE_ROOTS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_SOURCE_DIR} ${root}/*.cpp ${root}/*.h)
  list(APPEND APP_SOURCES ${srcs})
  file(GLOB_RECURSE qml CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_SOURCE_DIR} ${root}/*.qml)
  list(APPEND APP_QML_FILES ${qml})
  # Every folder holding a header is on the include path: the generated QML
  # registration code includes the headers of exposed types by bare name.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${root}/*.h)
  foreach(h ${headers})
    get_filename_component(d ${h} DIRECTORY)
    list(APPEND APP_INCLUDE_DIRS ${d})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES APP_INCLUDE_DIRS)

file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_SOURCE_DIR} assets/*)
list(APPEND APP_RESOURCES ${asset_files})

set(QT_QML_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml)

qt_add_library(App SHARED ${APP_SOURCES})
qt_add_qml_module(App
  URI Vantrel.Pantrix
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  QML_FILES ${APP_QML_FILES}
  RESOURCES ${APP_RESOURCES}
)

# Printing: the print preview and dialog (widgets, made only when asked for).
find_package(Qt6 REQUIRED COMPONENTS PrintSupport Widgets)
# Private: code built against App must not see QtWidgets, or QtTest takes
# qApp for a QApplication where the tests make a QGuiApplication.
target_link_libraries(App PRIVATE Qt6::PrintSupport Qt6::Widgets)

target_include_directories(App PUBLIC ${CMAKE_SOURCE_DIR} ${APP_INCLUDE_DIRS})
target_compile_definitions(App PUBLIC
  PANTRIX_API_BASE_URL="${PANTRIX_API_BASE_URL}"
  PANTRIX_VERSION="${PROJECT_VERSION}"
  PANTRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(App PUBLIC
  Qt6::Core Qt6::Network Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Svg
  QCoro6::Core QCoro6::Network QCoro6::Qml
  nlohmann_json::nlohmann_json)
