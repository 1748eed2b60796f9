// Korean texts the page puts over the drawing component's own Korean translation (build.mjs merges
// them in when it bundles the page): the ones that translation lacks, which the component would show
// in English ("Find on canvas" in the menu, say), and the ones that say something untrue here.
export default {
  // This page offers no public library to install from: a library comes from a file.
  library: {
    hint_emptyLibrary:
      "캔버스 위에서 아이템을 선택하여 여기에 추가하거나, 아래 ⋮ 메뉴의 '열기'로 라이브러리 파일을 불러오세요.",
  },
  search: {
    title: "캔버스에서 검색",
    noMatch: "검색 결과가 없습니다",
    singleResult: "건",
    multipleResults: "건",
    placeholder: "캔버스에서 텍스트 검색...",
  },
  hints: {
    dismissSearch: "Esc 키로 검색 닫기",
  },
  quickSearch: {
    placeholder: "빠른 검색",
  },
  labels: {
    changeStroke: "선 색상 변경",
    changeBackground: "배경 색상 변경",
    more_options: "더 보기",
    arrowtypes: "화살표 종류",
    arrowtype_sharp: "직선 화살표",
    arrowtype_round: "곡선 화살표",
    arrowtype_elbowed: "꺾인 화살표",
    clearCanvas: "캔버스 초기화",
    toggleGrid: "그리드 켜기/끄기",
    loadScene: "파일에서 불러오기",
    showFonts: "글꼴 선택",
    theme: "테마",
    zoomToFitViewport: "화면에 맞게 확대/축소",
    zoomToFitSelection: "선택 영역에 맞게 확대/축소",
    zoomToFit: "모든 요소가 보이도록 확대/축소",
    autoResize: "텍스트 크기 자동 조정",
    imageCropping: "이미지 자르기",
    wrapSelectionInFrame: "선택 영역을 프레임으로 감싸기",
  },
  buttons: {
    systemMode: "시스템 모드",
  },
  element: {
    rectangle: "사각형",
    diamond: "다이아몬드",
    ellipse: "타원",
    arrow: "화살표",
    line: "선",
    freedraw: "자유 그리기",
    text: "텍스트",
    image: "이미지",
    group: "그룹",
    frame: "프레임",
    selection: "선택",
  },
  fontList: {
    sceneFonts: "이 그림에 쓰인 글꼴",
    availableFonts: "사용할 수 있는 글꼴",
    empty: "글꼴이 없습니다",
  },
  commandPalette: {
    title: "명령 팔레트",
    shortcuts: { select: "선택", confirm: "확인", close: "닫기" },
    recents: "최근 사용",
    search: { placeholder: "메뉴와 명령 검색", noMatch: "일치하는 명령이 없습니다" },
    itemNotAvailable: "지금은 쓸 수 없는 명령입니다",
    shortcutHint: "명령 팔레트: {{shortcut}}",
  },
};
