/*
 * Makes the storefront's classes known to the interface-file loader, one macro line for each
 * class, so that a file naming one of them can be turned into an object of that type. It has to
 * run before the first interface file that names one of these classes is loaded.
 */
#include "storefront/StorefrontInterfaceClasses.h"

#include "platform/ui/InterfaceClasses.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/AboutUsView.h"
#include "storefront/ApplicationCell.h"
#include "storefront/ApplicationView.h"
#include "storefront/MagazinePopularCell.h"
#include "storefront/NewPubsViewCell.h"
#include "storefront/CycleScrollView.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineDetailListHistoryViewCell.h"
#include "storefront/MagazineDetailListViewCell.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/CustomNavigationBar.h"
#include "storefront/MainCategoryCell.h"
#include "storefront/MainCategoryView.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfHeadView.h"
#include "storefront/MyBookShelfView.h"
#include "storefront/SubCategoryListCell.h"
#include "storefront/SubCategoryListView.h"
#include "storefront/SubCategoryView.h"
#include "storefront/MyFavouriteBookView.h"
#include "storefront/FavouriteBookCell.h"
#include "storefront/SetCell.h"
#include "storefront/SetFontView.h"
#include "storefront/TagSphereView.h"

void registerStorefrontInterfaceClasses()
{
    // A class added here also needs its header among the includes above.
    PELORA_INTERFACE_CLASS(CustomNavigationBar);
    // SetViewController and SearchViewController have no line in this list: they are made through
    // ViewController::create, where the calling code gives the type.
    PELORA_INTERFACE_CLASS(MainViewController);
    PELORA_INTERFACE_CLASS(CustomButton);
    PELORA_INTERFACE_CLASS(DownLoadInformView);
    PELORA_INTERFACE_CLASS(MyBookShelfView);
    PELORA_INTERFACE_CLASS(MyBookShelfHeadView);
    PELORA_INTERFACE_CLASS(BookShelfViewCell);
    PELORA_INTERFACE_CLASS(MagazineSelectionView);
    PELORA_INTERFACE_CLASS(MagazineCoverView);
    PELORA_INTERFACE_CLASS(CycleScrollView);
    PELORA_INTERFACE_CLASS(AboutUsView);
    PELORA_INTERFACE_CLASS(MainCategoryView);
    PELORA_INTERFACE_CLASS(MainCategoryCell);
    PELORA_INTERFACE_CLASS(SubCategoryView);
    PELORA_INTERFACE_CLASS(SubCategoryListView);
    PELORA_INTERFACE_CLASS(SubCategoryListCell);
    PELORA_INTERFACE_CLASS(MagazineDetailListViewCell);
    PELORA_INTERFACE_CLASS(MagazineDetailListHistoryViewCell);
    // SetFontView::loadFromInterfaceFile expects the first object of its file to be of this class.
    PELORA_INTERFACE_CLASS(SetFontView);
    // The settings table loads this cell by its interface file when it has none waiting for reuse.
    PELORA_INTERFACE_CLASS(SetCell);
    PELORA_INTERFACE_CLASS(MyFavouriteBookView);
    PELORA_INTERFACE_CLASS(FavouriteBookCell);
    PELORA_INTERFACE_CLASS(ApplicationView);
    PELORA_INTERFACE_CLASS(ApplicationCell);
    PELORA_INTERFACE_CLASS(MagazinePopularCell);
    PELORA_INTERFACE_CLASS(NewPubsViewCell);
    PELORA_INTERFACE_CLASS(TagSphereView);
}
