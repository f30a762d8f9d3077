/*
 * Builds the model for a download button from catalogue data and the stored state, and hides the
 * button when there is no model.
 */
#include "storefront/IssueDownloadModel.h"

#include "store/MagezineDao.h"
#include "storefront/CustomButton.h"

std::shared_ptr<MagezineSaveModel> IssueDownloadModel::make(const Issue& issue, uint32_t stateSid)
{
    if (issue.sid == 0 || issue.fileUrl.value_or("").empty())
        return nullptr;
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = issue.sid;
    model->name = issue.name;
    model->fileUrl = issue.fileUrl;
    model->logoPath = issue.logoPath;
    model->downloadState = static_cast<uint32_t>(MagezineDao().HasTheBookDownloadWithSid(stateSid));
    return model;
}

void IssueDownloadModel::show(CustomButton& button, std::shared_ptr<MagezineSaveModel> model)
{
    // Must come before the next line, whose move leaves `model` empty.
    button.setHidden(!model);
    button.setButtonModel(std::move(model));
}
